/*
 * Drops, removes and ignores bodies in small worlds and checks which contact calls arrive, for
 * whom and how often. Each test builds its objects with the fixture's helpers, puts
 * ContactRecorder components on the sides it wants to hear, advances with Steps, then reads either
 * a recorder's own fields or the shared Events list. That list keeps growing across steps, so the
 * tests clear it wherever a count must start from zero. Timings assume a fixed step of 0.02 s, so
 * 50 steps are one second of motion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PhysicsTestSupport.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using namespace physicstest;

namespace {

// The parameter is the drop height in metres, measured from the underside of the ball to the top
// of the ground.
class HitSpeed : public PhysicsTest, public ::testing::WithParamInterface<float> {};

}  // namespace

TEST_P(HitSpeed, RelativeVelocityAtFirstContactIsRootTwoGH) {
    const float h = GetParam();
    Collider2D* ground = StaticBox("Ground", {0.0f, -0.5f}, {20.0f, 1.0f});  // top at y = 0
    auto* groundLog = ground->gameObject()->AddComponent<ContactRecorder>();
    // The collider sits on a child of the body: both objects hear of the contact.
    GameObject* ballObject = Object("Ball", {0.0f, h + 0.5f});
    // Kept inactive while the body, the child's collider and both recorders are added, so the
    // whole object wakes at once. The centre starts at h + 0.5 and the radius is 0.5, so the ball
    // falls exactly h before it touches y = 0.
    ballObject->SetActive(false);
    auto* body = ballObject->AddComponent<Rigidbody2D>();
    GameObject* shape = GameObject::Create("Shape", ballObject->transform());
    shape->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    auto* bodyLog = ballObject->AddComponent<ContactRecorder>();
    auto* shapeLog = shape->AddComponent<ContactRecorder>();
    ballObject->SetActive(true);
    // The rest of the test needs the child's collider to belong to the parent's body; otherwise
    // nothing would carry the circle down to the ground.
    ASSERT_EQ(shape->GetComponent<Collider2D>()->attachedRigidbody(), body);

    // Stops at the first contact so that nothing later can matter. The cap of 400 steps is
    // generous: a fall of 8 m takes about 1.28 s, or 64 steps.
    for (int i = 0; i < 400 && !groundLog->gotEnter; ++i) Steps(1);
    ASSERT_TRUE(groundLog->gotEnter);
    // Speed after a free fall, v = sqrt(2gh): about 6.26 m/s for h = 2. Steps are discrete, so
    // contact is noticed slightly early or late, and the tolerance of about 0.29 m/s absorbs that.
    const float expected = std::sqrt(2.0f * 9.81f * h);
    const float tolerance = 1.5f * 9.81f * 0.02f;  // one step of speed either way

    // Seen from the ball's side, collider is its own and otherCollider is the ground's, while
    // gameObject names the opposite party. The ground was built without a body, hence no other
    // rigidbody.
    const auto& fromBall = shapeLog->firstEnter;
    ASSERT_TRUE(shapeLog->gotEnter);
    EXPECT_NEAR(fromBall.relativeVelocity.magnitude(), expected, tolerance);
    EXPECT_GT(fromBall.relativeVelocity.y, 0.0f) << "the ground comes up at the ball";
    EXPECT_NEAR(fromBall.relativeVelocity.x, 0.0f, 1e-4f);
    EXPECT_EQ(fromBall.collider, "Shape");
    EXPECT_EQ(fromBall.otherCollider, "Ground");
    EXPECT_EQ(fromBall.gameObject, "Ground");
    EXPECT_TRUE(fromBall.hasRigidbody);
    EXPECT_FALSE(fromBall.hasOtherRigidbody);
    ASSERT_FALSE(fromBall.contacts.empty());
    EXPECT_NEAR(fromBall.contacts[0].normal.y, 1.0f, 1e-3f) << "away from the ground";
    EXPECT_NEAR(fromBall.contacts[0].point.y, 0.0f, 0.3f);

    // The body's object got the same record, once; the ground the mirror image.
    ASSERT_TRUE(bodyLog->gotEnter);
    EXPECT_EQ(bodyLog->firstEnter.collider, "Shape");
    EXPECT_EQ(bodyLog->firstEnter.relativeVelocity, fromBall.relativeVelocity);
    EXPECT_EQ(CountOf("Ball:CollisionEnter:Ground"), 1);
    EXPECT_EQ(CountOf("Shape:CollisionEnter:Ground"), 1);
    // Velocity and normal flip sign for the ground. Its record names the child that carries the
    // collider, not the parent that carries the body.
    EXPECT_EQ(groundLog->firstEnter.relativeVelocity, -fromBall.relativeVelocity);
    EXPECT_EQ(groundLog->firstEnter.otherCollider, "Shape");
    EXPECT_EQ(groundLog->firstEnter.gameObject, "Shape");
    EXPECT_NEAR(groundLog->firstEnter.contacts.at(0).normal.y, -1.0f, 1e-3f);
}

// Expected speeds are about 3.13, 6.26 and 12.53 m/s.
INSTANTIATE_TEST_SUITE_P(Heights, HitSpeed, ::testing::Values(0.5f, 2.0f, 8.0f));

TEST_F(PhysicsTest, TriggerEnterStaysThenExitOnBothSides) {
    // The zone covers y from -0.5 to 0.5, so a ball of radius 0.25 overlaps it while its centre is
    // between 0.75 and -0.75. Falling from y = 3 it spends roughly ten steps in there, enough for
    // several stay calls.
    Collider2D* zone = StaticBox("Zone", {0.0f, 0.0f}, {4.0f, 1.0f}, 0, true);
    zone->gameObject()->AddComponent<ContactRecorder>();
    Rigidbody2D* ball = Ball("Ball", {0.0f, 3.0f}, 0.25f);
    ball->gameObject()->AddComponent<ContactRecorder>();
    Steps(80);  // falls through: a trigger does not hold it
    EXPECT_LT(ball->position().y, -3.0f);

    for (const std::string side : {"Zone", "Ball"}) {
        SCOPED_TRACE(side);
        std::vector<std::string> mine;
        // Picks this side's calls out of the shared list by their receiver prefix, which keeps
        // their relative order.
        for (const auto& e : Events()) {
            if (e.rfind(side + ":", 0) == 0) mine.push_back(e);
        }
        const std::string other = side == "Zone" ? "Ball" : "Zone";
        // One enter, at least one stay and one exit; this also guards front() and back() against
        // an empty list.
        ASSERT_GE(mine.size(), 3u);
        EXPECT_EQ(mine.front(), side + ":TriggerEnter:" + other);
        EXPECT_EQ(mine.back(), side + ":TriggerExit:" + other);
        // Everything strictly between the first and the last call has to be a stay, so a second
        // enter or an early exit fails here.
        for (size_t i = 1; i + 1 < mine.size(); ++i) EXPECT_EQ(mine[i], side + ":TriggerStay:" + other);
    }
    for (const auto& e : Events()) EXPECT_EQ(e.find("Collision"), std::string::npos) << e;
}

TEST_F(PhysicsTest, LeavingTheSimulationEndsContactsWithExits) {
    // One way for a body to drop out of the simulation, with the way back where there is one.
    struct Case {
        const char* name;
        std::function<void(Rigidbody2D*)> leave;
        std::function<void(Rigidbody2D*)> comeBack;  // empty: gone for good
    };
    const Case cases[] = {
        {"destroyed", [](Rigidbody2D* b) { Destroy(b->gameObject()); }, nullptr},
        {"collider disabled", [](Rigidbody2D* b) { b->GetComponent<Collider2D>()->SetEnabled(false); },
         [](Rigidbody2D* b) { b->GetComponent<Collider2D>()->SetEnabled(true); }},
        {"object deactivated", [](Rigidbody2D* b) { b->gameObject()->SetActive(false); },
         [](Rigidbody2D* b) { b->gameObject()->SetActive(true); }},
        {"body switched off", [](Rigidbody2D* b) { b->SetSimulated(false); },
         [](Rigidbody2D* b) { b->SetSimulated(true); }},
        {"body removed", [](Rigidbody2D* b) { b->SetEnabled(false); }, nullptr},
    };
    // Without gravity the ball rests in the middle of the zone, so leave() is the one thing that
    // can end the contact.
    Physics2D::SetGravity({0.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the names Zone and Ball, so calls from the previous case would be added
        // to these counts.
        Events().clear();
        Collider2D* zone = StaticBox("Zone", {0.0f, 0.0f}, {4.0f, 4.0f}, 0, true);
        auto* zoneLog = zone->gameObject()->AddComponent<ContactRecorder>();
        Rigidbody2D* ball = Ball("Ball", {0.0f, 0.0f}, 0.25f);
        Steps(2);
        ASSERT_EQ(CountOf("Zone:TriggerEnter:Ball"), 1);
        c.leave(ball);
        Steps(2);
        // Counted by the recorder itself, whichever collider it was told about; the next check
        // adds the name.
        EXPECT_EQ(zoneLog->exits, 1);
        EXPECT_EQ(CountOf("Zone:TriggerExit:Ball"), 1) << "the exit names the collider that left";
        if (c.comeBack) {
            c.comeBack(ball);
            Steps(2);
            // Two, because the list still holds the enter from before the ball left.
            EXPECT_EQ(CountOf("Zone:TriggerEnter:Ball"), 2);
        }
        DestroyImmediate(zone->gameObject());
        // The lookup covers the case in which the ball has already been destroyed.
        if (GameObject* left = GameObject::Find("Ball")) DestroyImmediate(left);
    }
}

TEST_F(PhysicsTest, IgnoredPairsPassThrough) {
    // Layers are given by name and resolved for each case; ignore runs once both colliders exist
    // and before the first step.
    struct Case {
        const char* name;
        const char* fallerLayer;
        const char* groundLayer;
        std::function<void(Collider2D* faller, Collider2D* ground)> ignore;
    };
    const Case cases[] = {
        {"one pair", "Default", "Default", [](Collider2D* f, Collider2D* g) { Physics2D::IgnoreCollision(f, g); }},
        {"layers from the settings", "Player", "Ragdoll", [](Collider2D*, Collider2D*) {}},
        {"moved to a layer that ignores the ground", "Default", "Ragdoll",
         [](Collider2D* f, Collider2D*) { f->gameObject()->SetLayer(LayerMask::NameToLayer("Player")); }},
        {"layers switched at run time", "Car", "Ground",
         [](Collider2D*, Collider2D*) {
             // The layers switched off here are still off after the loop, because this is the last
             // case and no Restart follows it. The checks at the end of the test count on that
             // order.
             Physics2D::IgnoreLayerCollision(LayerMask::NameToLayer("Car"), LayerMask::NameToLayer("Ground"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case keeps an ignored pair or layer from leaking into the next one.
        Restart();
        Collider2D* ground = StaticBox("Ground", {0.0f, -0.5f}, {20.0f, 1.0f}, LayerMask::NameToLayer(c.groundLayer));
        Rigidbody2D* faller = Ball("Faller", {-2.0f, 1.0f}, 0.5f, LayerMask::NameToLayer(c.fallerLayer));
        // The control: it shares the ground's layer and is never ignored itself, so it must land
        // even when the faller does not. The two balls are 4 m apart and cannot touch each other.
        Rigidbody2D* stayer = Ball("Stayer", {2.0f, 1.0f}, 0.5f, LayerMask::NameToLayer(c.groundLayer));
        c.ignore(faller->GetComponent<Collider2D>(), ground);
        Steps(60);
        // After 60 steps, 1.2 s, free fall covers about 7 m, so the faller is far below the
        // ground, while the stayer rests at its radius of 0.5.
        EXPECT_LT(faller->position().y, -2.0f);
        EXPECT_NEAR(stayer->position().y, 0.5f, 0.02f);
    }
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(LayerMask::NameToLayer("Car"), LayerMask::NameToLayer("Ground")));
    // Asked in the opposite order to the settings, which list Player before Ragdoll: a layer pair
    // has no direction.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(LayerMask::NameToLayer("Ragdoll"), LayerMask::NameToLayer("Player")));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, LayerMask::NameToLayer("Player")));
}

TEST_F(PhysicsTest, IgnoringATouchingPairEndsItsContact) {
    Collider2D* ground = StaticBox("Ground", {0.0f, -0.5f}, {20.0f, 1.0f});
    // Starts 0.1 m above the ground, so 30 steps leave it at rest there.
    Rigidbody2D* crate = Ball("Crate", {0.0f, 0.6f});
    auto* crateLog = crate->gameObject()->AddComponent<ContactRecorder>();
    Steps(30);
    ASSERT_TRUE(crate->GetComponent<Collider2D>()->IsTouching(ground));
    ASSERT_EQ(crateLog->exits, 0);
    // The pair is passed one way round and queried the other, so the ignore must hold in both
    // orders.
    Physics2D::IgnoreCollision(ground, crate->GetComponent<Collider2D>());
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(crate->GetComponent<Collider2D>(), ground));
    Steps(1);
    // The exit has to arrive with the very next step, while the two shapes still lie against each
    // other.
    EXPECT_EQ(CountOf("Crate:CollisionExit:Ground"), 1);
    Steps(40);
    EXPECT_LT(crate->position().y, -1.0f);
    // Passing false lifts the ignore again.
    Physics2D::IgnoreCollision(ground, crate->GetComponent<Collider2D>(), false);
    EXPECT_FALSE(Physics2D::GetIgnoreCollision(ground, crate->GetComponent<Collider2D>()));
}

// Destroying most of many touching bodies in one frame: each destroyed ball leaves with one exit, and the
// survivors' contacts go on being delivered, with the order of their calls kept.
TEST_F(PhysicsTest, DestroyingManyBodiesAtOnceKeepsTheSurvivorsContacts) {
    Physics2D::SetGravity({0.0f, 0.0f});
    Collider2D* zone = StaticBox("Zone", {0.0f, 0.0f}, {60.0f, 60.0f}, 0, true);
    zone->gameObject()->AddComponent<ContactRecorder>();
    std::vector<Rigidbody2D*> balls;
    // A grid of 20 columns and 15 rows, 2.5 m apart, from (-25, -25) to (22.5, 10). It lies inside
    // the zone's 30 m half width, and balls of radius 0.4 do not reach their neighbours, so each
    // ball touches the zone alone.
    for (int i = 0; i < 300; ++i) {
        balls.push_back(Ball("Ball" + std::to_string(i), {-25.0f + static_cast<float>(i % 20) * 2.5f,
                                                          -25.0f + static_cast<float>(i / 20) * 2.5f}, 0.4f));
    }
    // Every seventh ball survives: 0, 7, up to 294, which makes 43. Only these get recorders,
    // since the destroyed ones are judged from the zone's side.
    for (int i = 0; i < 300; i += 7) balls[static_cast<size_t>(i)]->gameObject()->AddComponent<ContactRecorder>();
    Steps(2);
    ASSERT_EQ(CountOf("Zone:TriggerEnter:Ball0"), 1);
    for (int i = 0; i < 300; ++i) {
        if (i % 7 != 0) Destroy(balls[static_cast<size_t>(i)]->gameObject());
    }
    // Clearing after the Destroy calls loses no exit, because the objects go at the end of the
    // next frame.
    Events().clear();
    Steps(1);  // the frame that ends with the destruction
    int exits = 0;
    for (int i = 0; i < 300; ++i) exits += CountOf("Zone:TriggerExit:Ball" + std::to_string(i));
    EXPECT_EQ(exits, 300 - 43) << "one exit for every destroyed ball";
    Events().clear();
    Steps(3);
    for (int i = 0; i < 300; ++i) {
        const std::string name = "Ball" + std::to_string(i);
        if (i % 7 == 0) {
            EXPECT_EQ(CountOf("Zone:TriggerStay:" + name), 3) << name << " still stays in the zone every step";
            EXPECT_EQ(CountOf(name + ":TriggerStay:Zone"), 3) << name;
        } else {
            // Neither a leftover stay nor a late second exit may name a destroyed ball.
            EXPECT_EQ(CountOf("Zone:TriggerStay:" + name) + CountOf("Zone:TriggerExit:" + name), 0) << name << " is gone";
        }
    }
    // The zone has no body, so the 43 surviving balls are the full list.
    EXPECT_EQ(Physics2D::GetAllBodies().size(), 43u);

    // The zone's own list of pairs went through 257 removals in table order; when it goes, every survivor
    // still hears its exit, once.
    Events().clear();
    Destroy(zone->gameObject());
    Steps(1);
    for (int i = 0; i < 300; i += 7) {
        const std::string name = "Ball" + std::to_string(i);
        EXPECT_EQ(CountOf(name + ":TriggerExit:Zone"), 1) << name;
    }
    Events().clear();
    Steps(1);
    for (int i = 0; i < 300; i += 7) EXPECT_EQ(CountOf("Ball" + std::to_string(i) + ":TriggerStay:Zone"), 0);
}

namespace {

// Covers both orders of adding the components and both ways of leaving, because the contact must
// end once whichever part goes first.
struct LeavingCase {
    const char* name;
    bool colliderFirst;  // the collider added before the body, so the body's teardown comes first
    bool destroy;        // destroyed, or only switched off and on again
};

class BallLeavingZone : public PhysicsTest, public ::testing::WithParamInterface<LeavingCase> {};

}  // namespace

TEST_P(BallLeavingZone, TheZoneHearsOneExitAndNothingAfter) {
    const LeavingCase& c = GetParam();
    Physics2D::SetGravity({0.0f, 0.0f});
    Collider2D* zone = StaticBox("Zone", {0.0f, 0.0f}, {10.0f, 10.0f}, 0, true);
    zone->gameObject()->AddComponent<ContactRecorder>();
    GameObject* ball = Object("Ball", {1.0f, 1.0f});
    // Inactive while it is put together, so the body and the collider wake together whichever was
    // added first.
    ball->SetActive(false);
    if (c.colliderFirst) ball->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    ball->AddComponent<Rigidbody2D>();
    if (!c.colliderFirst) ball->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    ball->SetActive(true);
    Steps(2);
    ASSERT_EQ(CountOf("Zone:TriggerEnter:Ball"), 1);

    // Cleared before the ball leaves, so an exit is counted whether it comes during the call or in
    // the step after it.
    Events().clear();
    if (c.destroy) Destroy(ball);
    else ball->SetActive(false);
    Steps(1);
    EXPECT_EQ(CountOf("Zone:TriggerExit:Ball"), 1);
    Events().clear();
    Steps(2);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Events().empty()) << Events().front();
    // The destroyed ball must not be touched again; only a switched-off one can return.
    if (c.destroy) return;
    ball->SetActive(true);
    Steps(2);
    EXPECT_EQ(CountOf("Zone:TriggerEnter:Ball"), 1) << "back in the zone";
    // Of the two steps, the first brings the enter and the second the stay.
    EXPECT_EQ(CountOf("Zone:TriggerStay:Ball"), 1);
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Orders, BallLeavingZone,
                         ::testing::Values(LeavingCase{"BodyFirstDestroyed", false, true},
                                           LeavingCase{"ColliderFirstDestroyed", true, true},
                                           LeavingCase{"BodyFirstSwitchedOff", false, false},
                                           LeavingCase{"ColliderFirstSwitchedOff", true, false}),
                         [](const ::testing::TestParamInfo<LeavingCase>& p) { return p.param.name; });
