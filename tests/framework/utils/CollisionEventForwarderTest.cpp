/*
 * Drops a box onto a floor, or through a trigger area, and checks which contact events the
 * forwarder hands to its subscribers. Each test builds its objects, subscribes lambdas that write
 * into local variables, runs a number of frames and then compares what was recorded. The lambdas
 * capture those locals by reference, so events may arrive only while the test body is still
 * running.
 */
#include "framework/utils/CollisionEventForwarder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "support/EngineFixture.h"

using OrvandiLib::Utils::CollisionEventForwarder;

namespace {

class CollisionEventForwarderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::RegisterPhysicsTypes();
        engine::RegisterType<CollisionEventForwarder>();
        engine::Runtime::Get().CreateEmptyScene("Forwarding");
    }

    // A static floor, 10 m wide, its top at y = 0.
    engine::GameObject* Floor() {
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider2D>()->SetSize({10, 1});
        return floor;
    }

    // A 1 m box with the forwarder, dropped from height, falling on the floor within half a second.
    CollisionEventForwarder* DroppedBox(float height) {
        // The height is that of the box's centre. With 1.0 the lower edge starts 0.5 m above the
        // floor and lands after sqrt(2 * 0.5 / 9.81) = 0.32 s, well within the 60 frames the tests
        // run.
        engine::GameObject* box = engine::GameObject::Create("Box");
        box->transform()->SetPosition({0, height, 0});
        box->AddComponent<engine::Rigidbody2D>();
        box->AddComponent<engine::BoxCollider2D>();
        return box->AddComponent<CollisionEventForwarder>();
    }
};

TEST_F(CollisionEventForwarderTest, TwoSubscribersGetTheSameRecordInSubscriptionOrder) {
    engine::GameObject* floor = Floor();
    CollisionEventForwarder* forwarder = DroppedBox(1.0f);
    std::vector<std::string> calls;
    std::vector<const engine::Collision2D*> records;
    float speed = 0.0f;
    forwarder->CollisionEnterEvent2D.Add([&](const engine::Collision2D& c) {
        calls.push_back("first:" + c.gameObject->name());
        // Only the address is kept. It is compared after the frames but not dereferenced, since
        // the record need not outlive the callback.
        records.push_back(&c);
        speed = c.relativeVelocity.magnitude();
    });
    forwarder->CollisionEnterEvent2D.Add([&](const engine::Collision2D& c) {
        calls.push_back("second:" + c.gameObject->name());
        records.push_back(&c);
    });
    Frames(60);
    // Has to be fatal: each callback pushes into both vectors, so two calls also guarantee that
    // records[0] and records[1] exist. It also shows that a lasting contact raises the enter event
    // just once.
    ASSERT_EQ(calls, (std::vector<std::string>{"first:Floor", "second:Floor"}));
    EXPECT_EQ(records[0], records[1]);
    // Dropped from 0.5 m above the floor: about sqrt(2 g h) = 3.1 m/s when it lands.
    EXPECT_NEAR(speed, 3.1f, 0.4f);
    (void)floor;
}

TEST_F(CollisionEventForwarderTest, StayAndExitFollowTheContactAndRemovedSubscribersHearNothing) {
    Floor();
    CollisionEventForwarder* forwarder = DroppedBox(1.0f);
    int enters = 0, stays = 0, exits = 0, removedCalls = 0;
    forwarder->CollisionEnterEvent2D.Add([&](const engine::Collision2D&) { ++enters; });
    forwarder->CollisionStayEvent2D.Add([&](const engine::Collision2D&) { ++stays; });
    forwarder->CollisionExitEvent2D.Add([&](const engine::Collision2D&) { ++exits; });
    // Add returns a token, and Remove takes that token to drop this one subscriber while the other
    // enter subscriber stays.
    int removed = forwarder->CollisionEnterEvent2D.Add([&](const engine::Collision2D&) { ++removedCalls; });
    forwarder->CollisionEnterEvent2D.Remove(removed);
    Frames(60);
    EXPECT_EQ(enters, 1);
    // The fall takes about a third of the 60 frames and the box then rests on the floor, so the
    // bound of 10 leaves plenty of slack.
    EXPECT_GT(stays, 10);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(removedCalls, 0);

    // Lifted clear of the floor: the contact ends.
    forwarder->transform()->SetPosition({0, 5, 0});
    // From y = 5 the box falls only a few millimetres in two frames, so it cannot land again and
    // blur the count of exits.
    Frames(2);
    EXPECT_EQ(exits, 1);
}

TEST_F(CollisionEventForwarderTest, TriggerEventsCarryTheOtherCollider) {
    engine::GameObject* area = engine::GameObject::Create("Area");
    area->transform()->SetPosition({0, 0, 0});
    auto* trigger = area->AddComponent<engine::BoxCollider2D>();
    // The area spans y = -0.25 to 0.25. The ball, 0.2 m high and starting at y = 2, touches it
    // after falling 1.65 m (0.58 s) and leaves it after 2.35 m (0.69 s), which gives several
    // frames for the stay event. There is no floor here to stop it.
    trigger->SetSize({2, 0.5f});
    trigger->SetIsTrigger(true);
    auto* forwarder = area->AddComponent<CollisionEventForwarder>();

    engine::GameObject* ball = engine::GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 2, 0});
    ball->AddComponent<engine::Rigidbody2D>();
    ball->AddComponent<engine::BoxCollider2D>()->SetSize({0.2f, 0.2f});

    std::vector<std::string> events;
    int stays = 0;
    forwarder->TriggerEnterEvent2D.Add([&](engine::Collider2D& c) { events.push_back("enter:" + c.gameObject()->name()); });
    forwarder->TriggerStayEvent2D.Add([&](engine::Collider2D&) { ++stays; });
    forwarder->TriggerExitEvent2D.Add([&](engine::Collider2D& c) { events.push_back("exit:" + c.gameObject()->name()); });
    Frames(90);  // falls through the area and out below it
    EXPECT_EQ(events, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
    EXPECT_GT(stays, 0);
}

TEST_F(CollisionEventForwarderTest, ASubscriberThatRemovesItselfDoesNotCutOffTheOthers) {
    Floor();
    CollisionEventForwarder* forwarder = DroppedBox(1.0f);
    std::vector<int> order;
    int selfToken = 0;
    // The token is declared beforehand and captured by reference, because the lambda needs the
    // value that Add returns only after the lambda has been built. No event can fire before the
    // assignment, as no frame has run yet.
    selfToken = forwarder->CollisionStayEvent2D.Add([&](const engine::Collision2D&) {
        order.push_back(1);
        forwarder->CollisionStayEvent2D.Remove(selfToken);
    });
    forwarder->CollisionStayEvent2D.Add([&](const engine::Collision2D&) { order.push_back(2); });
    Frames(60);
    // The expected order is 1, 2, 2, ...: both run on the first stay, although the first removes
    // itself in the middle of that dispatch. A third entry shows that the second subscriber is
    // still called on later stays.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(std::count(order.begin(), order.end(), 1), 1);
    EXPECT_EQ(forwarder->CollisionStayEvent2D.size(), 1u);
}

TEST_F(CollisionEventForwarderTest, WithoutSubscribersContactsPassQuietly) {
    Floor();
    CollisionEventForwarder* forwarder = DroppedBox(1.0f);
    // Created before the frames run, so that an error logged at the moment of contact is counted.
    engine::LogCapture log;
    Frames(60);
    EXPECT_TRUE(forwarder->CollisionEnterEvent2D.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    // It did land: the forwarder's body rests on the floor.
    EXPECT_NEAR(forwarder->transform()->position().y, 0.5f, 0.05f);
}

}  // namespace
