#include "game/vehicle/StandingBody.h"

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody2D.h"
#include "VehicleFixture.h"

namespace {

class StandingBodyTest : public vehicle_test::VehicleTest {
protected:
    // A weightless body of mass 1 whose seat is 1 unit above a parent standing at (10, 0): the seat is
    // local, so a body that worked in world space would be pulled somewhere else.
    StandingBody* Seated(float backForce = 10.0f, float maxDistance = 1.0f, float parentAngle = 0.0f) {
        engine::GameObject* seat = engine::GameObject::Create("Car");
        seat->transform()->SetPosition({10, 0, 0});
        seat->transform()->SetRotation(engine::Quaternion::AngleZ(parentAngle));
        engine::GameObject* o = engine::GameObject::Create("Head", seat->transform());
        o->transform()->SetLocalPosition({0, 1, 0});
        body = o->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0.0f);
        body->SetAngularDrag(0.0f);
        auto* s = o->AddComponent<StandingBody>();
        s->backForce = backForce;
        s->maxDistance = maxDistance;
        Steps(1);  // Start records the seat
        return s;
    }
    engine::Rigidbody2D* body = nullptr;
};

TEST_F(StandingBodyTest, ANearBodyOnlyFeelsTheSpring) {
    StandingBody* s = Seated();
    s->transform()->SetLocalPosition({0.5f, 1, 0});
    Steps(1);
    // Force 10 x 0.5 on mass 1 for one 0.02 s step: 0.1 m/s back towards the seat, moved 0.002 m.
    EXPECT_NEAR(body->velocity().x, -0.1f, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 1e-5f);
    EXPECT_NEAR(s->transform()->localPosition().x, 0.498f, 1e-4f);
}

TEST_F(StandingBodyTest, TheSpringPullsTowardsTheSeatWhateverWayTheParentFaces) {
    // Under a parent turned a quarter: half a unit out along the parent's x is half a unit up in the world.
    StandingBody* s = Seated(10.0f, 1.0f, 90.0f);
    s->transform()->SetLocalPosition({0.5f, 1, 0});
    Steps(1);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().y, -0.1f, 1e-4f);
    EXPECT_LT(s->transform()->localPosition().x, 0.5f);
}

TEST_F(StandingBodyTest, AFarBodyIsSteppedBackByTheLimitInTheSameStep) {
    struct Case {
        float away;
        float expected;  // after the step back, before the spring has moved it
    };
    const Case cases[] = {{3.0f, 2.0f}, {1.5f, 0.5f}, {-2.5f, -1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        StandingBody* s = Seated();
        s->transform()->SetLocalPosition({c.away, 1, 0});
        Steps(1);
        // The spring acted on the full distance: 10 x away, giving -0.2 x away m/s, moved that x 0.02 s.
        float v = -10.0f * c.away * 0.02f;
        EXPECT_NEAR(body->velocity().x, v, 1e-4f);
        EXPECT_NEAR(s->transform()->localPosition().x, c.expected + v * 0.02f, 1e-4f);
        EXPECT_NEAR(s->transform()->localPosition().y, 1.0f, 1e-4f);
    }
}

TEST_F(StandingBodyTest, WithoutABodyItSaysSoAndDoesNothing) {
    engine::GameObject* o = engine::GameObject::Create("Loose");
    o->AddComponent<StandingBody>();
    engine::LogCapture log;
    Steps(2);
    EXPECT_TRUE(log.Contains("StandingBody on Loose: no Rigidbody2D"));
}

}  // namespace
