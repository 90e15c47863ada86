/*
 * Keeps a stored suspension and motor in step with a live Box2D wheel joint. The setters store new
 * values whether or not a joint exists yet, and Create reads those same fields, so settings made
 * early are not lost. A new suspension angle means building the joint again, while frequency and
 * damping go to the existing one through Refresh. Angles and speeds are in degrees on this side
 * and in radians inside Box2D.
 */
#include "engine/physics/WheelJoint2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/JointMotorDrive.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void WheelJoint2D::Reflect(TypeBuilder<WheelJoint2D>& t) {
    t.Base<AnchoredJoint2D>()
        .Field("suspension", &WheelJoint2D::suspension_)
        .Field("useMotor", &WheelJoint2D::useMotor_)
        .Field("motor", &WheelJoint2D::motor_);
}

bool WheelJoint2D::ValidSuspension(const JointSuspension2D& s, std::string& error) const {
    // This has to be asked apart from the range test below: NaN < 0 is false, so a NaN would pass
    // that one.
    if (!std::isfinite(s.frequency) || !std::isfinite(s.dampingRatio) || !std::isfinite(s.angle)) {
        error = "a suspension value is not a number";
        return false;
    }
    if (s.frequency < 0.0f || s.dampingRatio < 0.0f) {
        error = "the suspension frequency and damping ratio must be zero or more";
        return false;
    }
    return true;
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension) {
    std::string error;
    if (!ValidSuspension(suspension, error)) {
        Log::Error(Describe() + ": " + error + "; the suspension is left as it was");
        return;
    }
    // Compared before the assignment below overwrites the old angle.
    const bool turned = suspension.angle != suspension_.angle;
    suspension_ = suspension;
    if (turned) Recreate();  // Box2D fixes the axis when the joint is made
    else Refresh();
}

void WheelJoint2D::SetUseMotor(bool useMotor) {
    useMotor_ = useMotor;
    if (joint_) static_cast<b2WheelJoint*>(joint_)->EnableMotor(useMotor);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor) {
    std::string error;
    if (!JointMotorDrive::Valid(motor, error)) {
        Log::Error(Describe() + ": " + error + "; the motor is left as it was");
        return;
    }
    motor_ = motor;
    if (!joint_) return;
    JointMotorDrive::Apply(*static_cast<b2WheelJoint*>(joint_), motor);
}

float WheelJoint2D::jointSpeed() const {
    return joint_ ? static_cast<b2WheelJoint*>(joint_)->GetJointAngularSpeed() * Mathf::Rad2Deg : 0.0f;
}

float WheelJoint2D::jointTranslation() const {
    return joint_ ? static_cast<b2WheelJoint*>(joint_)->GetJointTranslation() : 0.0f;
}

float WheelJoint2D::GetMotorTorque(float timeStep) const {
    // Written as a negated test so that a NaN step also gives 0. Box2D wants the inverse step:
    // 0.02 s becomes 50.
    if (!joint_ || !(timeStep > 0.0f)) return 0.0f;
    return static_cast<b2WheelJoint*>(joint_)->GetMotorTorque(1.0f / timeStep);
}

b2Joint* WheelJoint2D::Create(b2World& world, b2Body& own, b2Body& connected, std::string& error) {
    // Checked here as well as in the setters, because Reflect registers the fields themselves and
    // a value need not have come through a setter.
    if (!ValidSuspension(suspension_, error) || !JointMotorDrive::Valid(motor_, error)) return nullptr;
    Vector2 a, b;
    if (!LocalAnchors(own, connected, a, b, error)) return nullptr;
    b2WheelJointDef def;
    def.bodyA = &own;
    def.bodyB = &connected;
    def.collideConnected = enableCollision();
    def.localAnchorA = ToB2(a);
    def.localAnchorB = ToB2(b);
    const float angle = suspension_.angle * Mathf::Deg2Rad;
    // The angle is a world direction at the moment of creation, stored in the body's own frame so
    // that it turns with the body afterwards. At 90 degrees the world axis is (0, 1); on a body
    // already turned by 90 degrees that is stored as (1, 0).
    def.localAxisA = own.GetLocalVector(b2Vec2(std::cos(angle), std::sin(angle)));
    JointMotorDrive::Fill(def, useMotor_, motor_);
    b2LinearStiffness(def.stiffness, def.damping, suspension_.frequency, suspension_.dampingRatio, &own, &connected);
    return world.CreateJoint(&def);
}

void WheelJoint2D::Refresh() {
    if (!joint_) return;
    auto* w = static_cast<b2WheelJoint*>(joint_);
    float stiffness = 0.0f, damping = 0.0f;
    // The stiffness depends on the masses of both bodies as well as on the frequency, so it is
    // worked out afresh from the joint's bodies.
    b2LinearStiffness(stiffness, damping, suspension_.frequency, suspension_.dampingRatio, w->GetBodyA(), w->GetBodyB());
    if (stiffness != w->GetStiffness()) w->SetStiffness(stiffness);
    if (damping != w->GetDamping()) w->SetDamping(damping);
}

}  // namespace engine
