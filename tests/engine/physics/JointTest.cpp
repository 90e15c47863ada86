/*
 * Hangs, drives, welds and breaks pairs of bodies joined by hinge, fixed and wheel joints, and
 * compares where they end up with plain trigonometry. The bodies are placed first and connected
 * afterwards, because their pose at that moment is the one the joint keeps or measures from. Steps
 * then lets the solver work, and the results are read from the bodies as well as from the joint.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/FixedJoint2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/WheelJoint2D.h"

using namespace engine;
using namespace physicstest;

namespace {

// A pinned post and a bar hanging off it to the right, hinged at the post.
struct Pendulum {
    Rigidbody2D* post;
    Rigidbody2D* bar;
    // Sits on the post's object and has the bar as its connected body.
    HingeJoint2D* hinge;
};

// The bar is 2 m long and centred 1 m to the right, so its left end lies on the post and its
// centre stays 1 m from the pin. This starting pose counts as joint angle zero.
Pendulum MakePendulum(GameObject* postObject) {
    auto* post = postObject->AddComponent<Rigidbody2D>();
    post->SetBodyType(RigidbodyType2D::Static);
    GameObject* barObject = GameObject::Create("Bar");
    barObject->transform()->SetPosition(postObject->transform()->position() + Vector3{1.0f, 0.0f, 0.0f});
    auto* bar = barObject->AddComponent<Rigidbody2D>();
    barObject->AddComponent<BoxCollider2D>()->SetSize({2.0f, 0.2f});
    auto* hinge = postObject->AddComponent<HingeJoint2D>();
    hinge->SetConnectedBody(bar);
    return {post, bar, hinge};
}

// Direction from the post to the bar's centre in degrees: 0 to the right, -90 straight down. The
// result stays within -180 to 180.
float BarAngle(const Pendulum& p) {
    Vector2 d = p.bar->position() - p.post->position();
    return std::atan2(d.y, d.x) * Mathf::Rad2Deg;
}

}  // namespace

TEST_F(PhysicsTest, HingeLimitsHoldAndItsMotorTurns) {
    Pendulum free = MakePendulum(Object("FreePost", {0.0f, 0.0f}));
    // The posts stand 10 m apart, so bars reaching 2 m cannot meet.
    Pendulum held = MakePendulum(Object("HeldPost", {10.0f, 0.0f}));
    held.hinge->SetLimits({-30.0f, 30.0f});
    held.hinge->SetUseLimits(true);
    Steps(60);
    EXPECT_LT(BarAngle(free), -60.0f) << "swung well down";
    // Gravity presses the bar against the lower limit, where it comes to rest.
    EXPECT_NEAR(BarAngle(held), -30.0f, 2.0f);
    EXPECT_NEAR(held.hinge->jointAngle(), -30.0f, 2.0f);
    EXPECT_NEAR(Vector2::Distance(held.bar->position(), held.post->position()), 1.0f, 0.01f) << "pinned";

    // With gravity off, the motor alone turns the new bar.
    Physics2D::SetGravity({0.0f, 0.0f});
    Pendulum driven = MakePendulum(Object("DrivenPost", {20.0f, 0.0f}));
    driven.hinge->SetMotor({90.0f, 1000.0f});
    driven.hinge->SetUseMotor(true);
    // 50 steps of 0.02 s at 90 degrees per second make a quarter turn.
    Steps(50);
    EXPECT_NEAR(driven.hinge->jointSpeed(), 90.0f, 0.5f);
    EXPECT_NEAR(driven.hinge->jointAngle(), 90.0f, 3.0f);
    EXPECT_NEAR(BarAngle(driven), 90.0f, 3.0f);
}

TEST_F(PhysicsTest, AFixedJointCarriesItsBodyAlong) {
    StaticBox("Ground", {0.0f, -0.5f}, {20.0f, 1.0f});
    GameObject* a = Object("A", {0.0f, 3.0f});
    auto* bodyA = a->AddComponent<Rigidbody2D>();
    a->AddComponent<BoxCollider2D>();
    GameObject* b = Object("B", {1.5f, 3.5f});
    auto* bodyB = b->AddComponent<Rigidbody2D>();
    b->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    auto* weld = a->AddComponent<FixedJoint2D>();
    weld->SetConnectedBody(bodyB);
    // The spin makes the weld carry rotation as well as the fall.
    bodyA->SetAngularVelocity(120.0f);
    Steps(100);  // falls, turns, lands
    const Vector2 offset = bodyB->position() - bodyA->position();
    const float turn = bodyA->rotation() * Mathf::Deg2Rad;
    // The offset (1.5, 0.5) turned with A.
    EXPECT_NEAR(offset.x, 1.5f * std::cos(turn) - 0.5f * std::sin(turn), 0.03f);
    // A plain 2D rotation of the starting offset; after a quarter turn (1.5, 0.5) would become
    // (-0.5, 1.5).
    EXPECT_NEAR(offset.y, 1.5f * std::sin(turn) + 0.5f * std::cos(turn), 0.03f);
    EXPECT_NEAR(bodyB->rotation() - bodyA->rotation(), 0.0f, 1.0f);
}

TEST_F(PhysicsTest, JointsLetGoWithTheirBodiesAndComeBackWithThem) {
    LogCapture log;
    GameObject* chassis = Object("Chassis", {0.0f, 5.0f});
    chassis->AddComponent<Rigidbody2D>();
    Rigidbody2D* wheel = Ball("Wheel", {1.0f, 4.5f}, 0.3f);
    auto* joint = chassis->AddComponent<WheelJoint2D>();
    // Local to the chassis: (0, 5) plus (1, -0.5) is (1, 4.5), the wheel's centre, so the anchor
    // on the wheel comes out as zero.
    joint->SetAnchor({1.0f, -0.5f});
    joint->SetConnectedBody(wheel);
    EXPECT_TRUE(joint->isActive());
    EXPECT_NEAR(joint->connectedAnchor().x, 0.0f, 1e-4f) << "taken from where the wheel stands";
    EXPECT_NEAR(joint->connectedAnchor().y, 0.0f, 1e-4f);

    wheel->gameObject()->SetActive(false);
    // The joint's own object is still active; losing the connected body is enough to release it.
    EXPECT_FALSE(joint->isActive());
    wheel->gameObject()->SetActive(true);
    Steps(1);
    EXPECT_TRUE(joint->isActive());

    joint->SetEnabled(false);
    EXPECT_FALSE(joint->isActive());
    joint->SetEnabled(true);
    EXPECT_TRUE(joint->isActive());

    // A wheel that bursts off ends its joint without complaint.
    Destroy(wheel->gameObject());
    Steps(2);
    EXPECT_FALSE(joint->isActive());
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines().front().text);
}
