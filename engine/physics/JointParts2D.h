#pragma once
#include "engine/reflect/ReflectFwd.h"

namespace engine {

// A joint motor: the target speed of the connected body relative to the joint's own body (degrees per
// second, counter-clockwise positive) and the largest torque used to reach it (N m).
struct JointMotor2D {
    float motorSpeed = 0.0f;
    float maxMotorTorque = 10000.0f;
    static void Reflect(TypeBuilder<JointMotor2D>& t);
};

// The spring of a wheel joint: how fast it oscillates (Hz; 0 is no spring), how much of the oscillation it
// damps (0 none, 1 critical) and the world angle in degrees along which the wheel travels when the joint
// is made (90: straight up).
struct JointSuspension2D {
    float dampingRatio = 0.7f;
    float frequency = 2.0f;
    float angle = 90.0f;
    static void Reflect(TypeBuilder<JointSuspension2D>& t);
};

// The range of a hinge, in degrees of the connected body's turn relative to the joint's own body, 0 being
// how they stood when the joint was made.
struct JointAngleLimits2D {
    float min = 0.0f;
    float max = 359.0f;
    static void Reflect(TypeBuilder<JointAngleLimits2D>& t);
};

}  // namespace engine
