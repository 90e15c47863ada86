/*
 * Registers the motor, spring and limit values of the joints with reflection. No range is checked
 * here, so HingeJoint2D validates its motor and limits again when it creates its joint.
 */
#include "engine/physics/JointParts2D.h"

#include "engine/reflect/Reflect.h"

namespace engine {

void JointMotor2D::Reflect(TypeBuilder<JointMotor2D>& t) {
    t.Field("motorSpeed", &JointMotor2D::motorSpeed).Field("maxMotorTorque", &JointMotor2D::maxMotorTorque);
}

void JointSuspension2D::Reflect(TypeBuilder<JointSuspension2D>& t) {
    t.Field("dampingRatio", &JointSuspension2D::dampingRatio)
        .Field("frequency", &JointSuspension2D::frequency)
        .Field("angle", &JointSuspension2D::angle);
}

void JointAngleLimits2D::Reflect(TypeBuilder<JointAngleLimits2D>& t) {
    t.Field("min", &JointAngleLimits2D::min).Field("max", &JointAngleLimits2D::max);
}

}  // namespace engine
