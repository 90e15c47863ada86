/*
 * Steps a physics world by a fixed 0.02 s and compares bodies with results worked out by hand.
 * Most tests follow one pattern: build a body, set its state, call Steps and read the pose,
 * velocity or mass back, from the body and often from its transform too, since the two must agree.
 * Some values are read before any step on purpose, to pin down what takes effect at once and what
 * waits for the solver. The scenes cover falling, forces, mass, switching off, moving, parenting,
 * collider ownership and overflow.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using namespace physicstest;

namespace {

// The step length behind the expected values below: 50 steps make one second.
constexpr float kDt = 0.02f;

struct FallCase {
    const char* name;
    float gravityScale;
    float gravityY;  // from the project settings
};

// Gravity comes in through the project settings here, not through Physics2D::SetGravity as in
// other tests, so this also proves that the settings reach the solver.
class FreeFall : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {
protected:
    nlohmann::json Settings() const override {
        nlohmann::json s = TestSettings();
        s["physics"]["gravity"] = {0.0, GetParam().gravityY};
        return s;
    }
};

}  // namespace

TEST_P(FreeFall, FollowsHalfGTSquaredWithinTheIntegratorsError) {
    const FallCase& c = GetParam();
    Rigidbody2D* ball = Ball("Ball", {3.0f, 100.0f});
    ball->SetGravityScale(c.gravityScale);
    // Downward acceleration as a positive number: 19.62 for Doubled, 0 for Floating.
    const float g = -c.gravityY * c.gravityScale;
    for (int n : {10, 50, 100}) {
        // n counts from the start of the test, so each pass adds only what is missing: 10 steps,
        // then 40, then 50.
        Steps(n - stepsTaken());
        const int steps = stepsTaken();
        const float t = static_cast<float>(steps) * kDt;
        // Semi-implicit Euler runs ahead of the exact curve by g dt t / 2.
        const float exact = 100.0f - 0.5f * g * t * t;
        // The tolerance is the integrator's own lead plus a little for rounding. With g = 9.81
        // after 50 steps, t is 1 and the lead is 0.5 * 9.81 * 0.02 * 1 = 0.098.
        EXPECT_NEAR(ball->position().y, exact, 0.5f * g * kDt * t + 1e-3f) << "after " << steps << " steps";
        // Under constant acceleration the integrator's velocity has no such lead, so only rounding
        // is allowed for, growing with the speed.
        EXPECT_NEAR(ball->velocity().y, -g * t, 1e-3f + 1e-4f * g * t);
        EXPECT_FLOAT_EQ(ball->position().x, 3.0f);
        // The object follows its body after every step.
        EXPECT_FLOAT_EQ(ball->transform()->position().y, ball->position().y);
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Gravity, FreeFall,
                         ::testing::Values(FallCase{"Earth", 1.0f, -9.81f}, FallCase{"Doubled", 2.0f, -9.81f},
                                           FallCase{"Floating", 0.0f, -9.81f}, FallCase{"Settings", 1.0f, -20.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PhysicsTest, ForcesLastOneStepImpulsesActAtOnce) {
    Physics2D::SetGravity({0.0f, 0.0f});
    GameObject* go = Object("Crate", {0.0f, 0.0f});
    auto* body = go->AddComponent<Rigidbody2D>();
    go->AddComponent<BoxCollider2D>();  // 1 x 1
    body->SetMass(2.0f);
    // Drag would eat into the spin that the torque check below computes exactly.
    body->SetAngularDrag(0.0f);
    const float inertia = body->inertia();
    // For the 1 x 1 box of mass 2 this is 2 * 2 / 12 = 0.333, the divisor in both spin checks
    // below.
    EXPECT_NEAR(inertia, 2.0f * (1.0f + 1.0f) / 12.0f, 1e-4f);

    body->AddForce({4.0f, 0.0f});
    Steps(1);
    // A force is scaled by the step: 4 / 2 * 0.02 = 0.04. The same value after a second step shows
    // that the force was not applied again.
    EXPECT_NEAR(body->velocity().x, 4.0f / 2.0f * kDt, 1e-5f);
    Steps(1);  // cleared after the step it acted in
    EXPECT_NEAR(body->velocity().x, 4.0f / 2.0f * kDt, 1e-5f);

    body->AddForce({0.0f, 6.0f}, ForceMode2D::Impulse);
    // An impulse is divided by the mass alone, 6 / 2 = 3, with no step length in it.
    EXPECT_NEAR(body->velocity().y, 3.0f, 1e-5f);  // before any step

    body->AddTorque(1.0f);
    Steps(1);
    // The solver's formula gives radians while the body reports degrees per second: 1 / 0.333 *
    // 0.02 = 0.06 rad/s, or about 3.44.
    EXPECT_NEAR(body->angularVelocity(), 1.0f / inertia * kDt * Mathf::Rad2Deg, 1e-3f);

    // A push off the centre turns the body as well.
    body->SetVelocity({});
    body->SetAngularVelocity(0.0f);
    const Vector2 centre = body->worldCenterOfMass();
    // The arm of 0.5 times the impulse of 2 gives an angular impulse of 1, so the spin is 1 /
    // 0.333 = 3 rad/s, about 172 degrees per second. The linear part is 2 / 2 = 1, the same as for
    // a push at the centre.
    body->AddForceAtPosition({0.0f, 2.0f}, centre + Vector2{0.5f, 0.0f}, ForceMode2D::Impulse);
    EXPECT_NEAR(body->velocity().y, 1.0f, 1e-5f);
    EXPECT_NEAR(body->angularVelocity(), 0.5f * 2.0f / inertia * Mathf::Rad2Deg, 1e-2f);
}

TEST_F(PhysicsTest, MassComesFromDensityOrAsSet) {
    // With auto mass the density decides, 3 * area 2 = 6, and the mass of 1 that is set is
    // ignored. Without it the set mass of 5 holds whatever the density, which is why two cases
    // differ in density alone.
    struct Case {
        bool autoMass;
        float density;
        float mass;
        float expectedMass;
        float expectedInertia;
    };
    // A 2 x 1 box: area 2, inertia about its centre m (w² + h²) / 12.
    const Case cases[] = {{true, 3.0f, 1.0f, 6.0f, 6.0f * 5.0f / 12.0f},
                          {false, 3.0f, 5.0f, 5.0f, 5.0f * 5.0f / 12.0f},
                          {false, 0.5f, 5.0f, 5.0f, 5.0f * 5.0f / 12.0f}};
    for (const Case& c : cases) {
        GameObject* go = Object("Box", {0.0f, 0.0f});
        auto* body = go->AddComponent<Rigidbody2D>();
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize({2.0f, 1.0f});
        box->SetDensity(c.density);
        body->SetUseAutoMass(c.autoMass);
        // Set after auto mass on purpose: in the first case this later call must not win over the
        // density.
        body->SetMass(c.mass);
        EXPECT_NEAR(body->mass(), c.expectedMass, 1e-4f) << c.autoMass << " " << c.density;
        EXPECT_NEAR(body->inertia(), c.expectedInertia, 1e-3f) << c.autoMass << " " << c.density;
        // Removed at once, as the next case builds its box at the same place.
        DestroyImmediate(go);
    }
}

TEST_F(PhysicsTest, SwitchedOffABodyStopsAndResumesWithItsState) {
    Physics2D::SetGravity({0.0f, -9.81f});
    Rigidbody2D* ball = Ball("Ball", {0.0f, 10.0f});
    // With drag off the spin stays at exactly 90 degrees per second, so it can be compared before
    // and after.
    ball->SetAngularDrag(0.0f);
    ball->SetVelocity({3.0f, 0.0f});
    ball->SetAngularVelocity(90.0f);
    Steps(10);
    const Vector2 velocity = ball->velocity();
    const Vector2 frozenAt = ball->position();
    const float turnedTo = ball->rotation();

    ball->SetSimulated(false);
    Steps(50);
    EXPECT_EQ(ball->position(), frozenAt);
    EXPECT_EQ(ball->transform()->position().xy(), frozenAt);
    EXPECT_EQ(ball->velocity(), velocity);
    EXPECT_FLOAT_EQ(ball->angularVelocity(), 90.0f);
    EXPECT_FLOAT_EQ(ball->rotation(), turnedTo);
    // The ray runs straight through the centre of the ball, so only its being switched off can
    // explain a miss.
    EXPECT_FALSE(Physics2D::Raycast(frozenAt + Vector2{-5.0f, 0.0f}, {1.0f, 0.0f}))
        << "a body out of the simulation is not hit";
    EXPECT_EQ(Physics2D::GetAllBodies().size(), 1u) << "still present";

    ball->SetSimulated(true);
    Steps(10);
    // Only the 10 steps since the restart count, with no catching up for the 50 spent switched
    // off: 0.2 s gives 0.6 in x, 1.962 of extra fall speed and 18 degrees of turn.
    EXPECT_NEAR(ball->position().x, frozenAt.x + 10 * kDt * 3.0f, 1e-3f);
    EXPECT_NEAR(ball->velocity().y, velocity.y - 9.81f * 10 * kDt, 1e-4f);
    EXPECT_NEAR(ball->rotation(), turnedTo + 90.0f * 10 * kDt, 1e-2f);
}

TEST_F(PhysicsTest, MovingTheObjectMovesItsBodyAndKeepsTheVelocity) {
    Physics2D::SetGravity({0.0f, 0.0f});
    Rigidbody2D* ball = Ball("Ball", {0.0f, 0.0f});
    ball->SetVelocity({1.0f, 0.0f});
    Steps(1);
    ball->transform()->SetPosition(Vector3{10.0f, 5.0f, 2.0f});
    ball->transform()->SetRotation(Quaternion::AngleZ(30.0f));
    EXPECT_NEAR(ball->position().x, 10.0f, 1e-5f) << "read back at once";
    Steps(1);
    // Just the one step's travel at speed 1 is added to the new place; the jump itself must not be
    // turned into velocity.
    EXPECT_NEAR(ball->position().x, 10.0f + kDt, 1e-5f);
    EXPECT_NEAR(ball->position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(ball->rotation(), 30.0f, 1e-3f);
    EXPECT_EQ(ball->velocity(), Vector2(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(ball->transform()->position().z, 2.0f) << "depth stays with the object";

    // Setting the body's pose moves the object at once.
    ball->SetPosition({-4.0f, 1.0f});
    ball->SetRotation(-45.0f);
    EXPECT_EQ(ball->transform()->position().xy(), Vector2(-4.0f, 1.0f));
    // Euler angles may come back as 315 for -45, so the difference is folded into the half-turn
    // range before comparing.
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, ball->transform()->eulerAngles().z), -45.0f, 1e-3f);
}

TEST_F(PhysicsTest, ReparentingKeepsTheWorldPoseAndChildrenFollowTheirParents) {
    Physics2D::SetGravity({0.0f, 0.0f});
    GameObject* carrier = Object("Carrier", {0.0f, 0.0f});
    auto* carrierBody = carrier->AddComponent<Rigidbody2D>();
    carrier->AddComponent<BoxCollider2D>();
    carrierBody->SetBodyType(RigidbodyType2D::Kinematic);
    carrierBody->SetVelocity({2.0f, 0.0f});

    // A body riding along switched off, as a seated driver does, and one moving on its own.
    Rigidbody2D* rider = Ball("Rider", {1.0f, 1.0f}, 0.25f);
    // A body out of the simulation is not moved by the solver, so its parent's transform carries
    // it.
    rider->SetSimulated(false);
    rider->transform()->SetParent(carrier->transform());
    Rigidbody2D* loose = Ball("Loose", {-3.0f, 2.0f}, 0.25f);
    loose->SetVelocity({0.0f, 1.0f});
    GameObject* pivot = Object("Pivot", {5.0f, 5.0f});
    // The turned pivot makes the local pose differ from the world pose, so a mix-up of the two
    // would show.
    pivot->transform()->SetRotation(Quaternion::AngleZ(90.0f));
    loose->transform()->SetParent(pivot->transform());
    EXPECT_NEAR(loose->position().x, -3.0f, 1e-4f);
    EXPECT_NEAR(loose->position().y, 2.0f, 1e-4f);

    Steps(25);
    const float carrierX = carrierBody->position().x;
    EXPECT_NEAR(carrierX, 25 * kDt * 2.0f, 1e-3f);
    // The carrier travels 25 * 0.02 * 2 = 1, and the rider keeps its offset of 1 from it.
    EXPECT_NEAR(rider->position().x, carrierX + 1.0f, 1e-3f);
    EXPECT_NEAR(rider->position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(loose->position().x, -3.0f, 1e-3f);
    // The velocity stays in world axes: 0.5 upwards, although the parent is turned by 90 degrees.
    EXPECT_NEAR(loose->position().y, 2.0f + 25 * kDt, 1e-3f);
    EXPECT_NEAR(loose->transform()->position().y, loose->position().y, 1e-4f);
}

TEST_F(PhysicsTest, AColliderBelongsToTheNearestBodyAboveIt) {
    Physics2D::SetGravity({0.0f, 0.0f});
    GameObject* a = Object("A", {0.0f, 0.0f});
    auto* bodyA = a->AddComponent<Rigidbody2D>();
    bodyA->SetUseAutoMass(true);
    GameObject* b = Object("B", {10.0f, 0.0f});
    auto* bodyB = b->AddComponent<Rigidbody2D>();
    bodyB->SetUseAutoMass(true);
    GameObject* part = GameObject::Create("Part", a->transform());
    auto* box = part->AddComponent<BoxCollider2D>();
    box->SetSize({2.0f, 2.0f});
    EXPECT_EQ(box->attachedRigidbody(), bodyA);
    // The 2 x 2 box has area 4, which equals the mass as long as the default density is 1.
    EXPECT_NEAR(bodyA->mass(), 4.0f, 1e-4f);

    // With false the local pose is kept instead of the world pose, so the part jumps from A to B.
    part->transform()->SetParent(b->transform(), false);  // now at B's origin
    Steps(1);
    EXPECT_EQ(box->attachedRigidbody(), bodyB);
    EXPECT_NEAR(bodyB->mass(), 4.0f, 1e-4f);
    EXPECT_NEAR(bodyA->mass(), 1.0f, 1e-4f) << "nothing with area left: the default kilogram";
    // The box is centred at x = 10 and reaches 1 to each side, so a ray from the right meets it at
    // 11.
    EXPECT_NEAR(Physics2D::Raycast({20.0f, 0.0f}, {-1.0f, 0.0f}).point.x, 11.0f, 0.02f);

    bodyB->SetEnabled(false);  // standing alone where it is
    // The collider loses its body but stays in the world, where the next ray still hits it at the
    // same place.
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_NEAR(Physics2D::Raycast({20.0f, 0.0f}, {-1.0f, 0.0f}).point.x, 11.0f, 0.02f);
    bodyB->SetEnabled(true);
    EXPECT_EQ(box->attachedRigidbody(), bodyB);
}

TEST_F(PhysicsTest, ABodyWhoseStateStopsBeingANumberIsStoppedWhereItWasAndReported) {
    Physics2D::SetGravity({0.0f, 0.0f});
    Rigidbody2D* feather = Ball("Feather", {4.0f, 2.0f}, 0.05f);
    // Small enough for the force below to overflow: 3e38 / 1e-6 is 3e44, while a float ends near
    // 3.4e38.
    feather->SetMass(1e-6f);
    Rigidbody2D* neighbour = Ball("Neighbour", {-4.0f, 2.0f});
    neighbour->SetVelocity({1.0f, 0.0f});
    Steps(2);
    const Vector3 before = feather->transform()->position();
    LogCapture capture;
    // Finite, so accepted; divided by the mass it is no number the solver can carry.
    feather->AddForce({3e38f, 3e38f});
    Steps(1);
    EXPECT_TRUE(capture.Contains("Feather")) << "the runaway body is named";
    EXPECT_TRUE(capture.Contains("no longer a number"));
    const Vector3 after = feather->transform()->position();
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y));
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
    EXPECT_EQ(feather->velocity(), (Vector2{0.0f, 0.0f}));
    // Emptied so that the count below covers only the five steps that follow.
    capture.Clear();
    Steps(5);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0) << "stopped once, it stays a number";
    EXPECT_TRUE(std::isfinite(feather->position().x));
    EXPECT_GT(neighbour->position().x, -4.0f) << "the rest of the world goes on";
}
