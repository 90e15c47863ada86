/*
 * Pins two Box2D bodies together with a revolute joint that can have a motor and angle limits. The
 * fields hold the settings in degrees whether or not a joint exists; Create copies them into the
 * definition, and the setters also pass changes straight to a live joint. Angles are converted to
 * radians on the way into Box2D and back to degrees on the way out.
 */
#include "engine/physics/HingeJoint2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/JointMotorDrive.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void HingeJoint2D::Reflect(TypeBuilder<HingeJoint2D>& t) {
    t.Base<AnchoredJoint2D>()
        .Field("useMotor", &HingeJoint2D::useMotor_)
        .Field("motor", &HingeJoint2D::motor_)
        .Field("useLimits", &HingeJoint2D::useLimits_)
        .Field("limits", &HingeJoint2D::limits_);
}

bool HingeJoint2D::ValidLimits(const JointAngleLimits2D& l, std::string& error) const {
    if (!std::isfinite(l.min) || !std::isfinite(l.max)) {
        error = "a limit is not a number";
        return false;
    }
    // Equal limits pass, which locks the hinge at that one angle.
    if (l.min > l.max) {
        error = "the lower limit is above the upper one";
        return false;
    }
    return true;
}

void HingeJoint2D::SetUseMotor(bool useMotor) {
    useMotor_ = useMotor;
    if (joint_) static_cast<b2RevoluteJoint*>(joint_)->EnableMotor(useMotor);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor) {
    std::string error;
    // A bad motor is refused whole, so the stored motor and the live joint keep their previous
    // values.
    if (!JointMotorDrive::Valid(motor, error)) {
        Log::Error(Describe() + ": " + error + "; the motor is left as it was");
        return;
    }
    motor_ = motor;
    if (!joint_) return;
    JointMotorDrive::Apply(*static_cast<b2RevoluteJoint*>(joint_), motor);
}

void HingeJoint2D::SetUseLimits(bool useLimits) {
    useLimits_ = useLimits;
    if (joint_) static_cast<b2RevoluteJoint*>(joint_)->EnableLimit(useLimits);
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits) {
    std::string error;
    if (!ValidLimits(limits, error)) {
        Log::Error(Describe() + ": " + error + "; the limits are left as they were");
        return;
    }
    limits_ = limits;
    if (joint_) static_cast<b2RevoluteJoint*>(joint_)->SetLimits(limits.min * Mathf::Deg2Rad, limits.max * Mathf::Deg2Rad);
}

float HingeJoint2D::jointAngle() const {
    return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() * Mathf::Rad2Deg : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
    return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointSpeed() * Mathf::Rad2Deg : 0.0f;
}

b2Joint* HingeJoint2D::Create(b2World& world, b2Body& own, b2Body& connected, std::string& error) {
    // The setters' checks are repeated because reflection can fill the fields directly; the first
    // failure leaves its message in error.
    if (!JointMotorDrive::Valid(motor_, error) || !ValidLimits(limits_, error)) return nullptr;
    Vector2 a, b;
    if (!LocalAnchors(own, connected, a, b, error)) return nullptr;
    b2RevoluteJointDef def;
    def.bodyA = &own;
    def.bodyB = &connected;
    def.collideConnected = enableCollision();
    def.localAnchorA = ToB2(a);
    def.localAnchorB = ToB2(b);
    // Makes the present pose angle 0. With own at 30 degrees and connected at 75, the reference is
    // 45; if connected then turns to 85, jointAngle gives 10.
    def.referenceAngle = connected.GetAngle() - own.GetAngle();
    def.enableLimit = useLimits_;
    // Filled in even when limits are off, so SetUseLimits only has to flip the flag later.
    def.lowerAngle = limits_.min * Mathf::Deg2Rad;
    def.upperAngle = limits_.max * Mathf::Deg2Rad;
    JointMotorDrive::Fill(def, useMotor_, motor_);
    return world.CreateJoint(&def);
}

}  // namespace engine
