#pragma once
#include <cmath>
#include <string>

#include "engine/math/Mathf.h"
#include "engine/physics/JointParts2D.h"

namespace engine {

// The motor that hinge and wheel joints share: one check of its values, and one way of handing them to the
// Box2D joint or its definition (degrees per second here, radians there). Inside the physics folder only.
struct JointMotorDrive {
    static bool Valid(const JointMotor2D& m, std::string& error) {
        if (!std::isfinite(m.motorSpeed) || !std::isfinite(m.maxMotorTorque)) {
            error = "a motor value is not a number";
            return false;
        }
        if (m.maxMotorTorque < 0.0f) {
            error = "the maximum motor torque must be zero or more";
            return false;
        }
        return true;
    }

    template <class B2Joint>
    static void Apply(B2Joint& joint, const JointMotor2D& m) {
        joint.SetMotorSpeed(m.motorSpeed * Mathf::Deg2Rad);
        joint.SetMaxMotorTorque(m.maxMotorTorque);
    }

    template <class B2JointDef>
    static void Fill(B2JointDef& def, bool useMotor, const JointMotor2D& m) {
        def.enableMotor = useMotor;
        def.motorSpeed = m.motorSpeed * Mathf::Deg2Rad;
        def.maxMotorTorque = m.maxMotorTorque;
    }
};

}  // namespace engine
