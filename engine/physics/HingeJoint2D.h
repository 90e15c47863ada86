#pragma once
#include "engine/physics/Joint2D.h"
#include "engine/physics/JointParts2D.h"

namespace engine {

// A pin: the two bodies turn about a shared point, optionally within limits and driven by a motor
// (ragdoll limbs, flaps, swinging props).
class HingeJoint2D : public AnchoredJoint2D {
public:
    static void Reflect(TypeBuilder<HingeJoint2D>& t);

    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool useMotor);
    const JointMotor2D& motor() const { return motor_; }
    void SetMotor(const JointMotor2D& motor);
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool useLimits);
    const JointAngleLimits2D& limits() const { return limits_; }
    void SetLimits(const JointAngleLimits2D& limits);

    // The connected body's turn relative to the joint's body since the joint was made, degrees.
    float jointAngle() const;
    float jointSpeed() const;  // degrees per second

protected:
    b2Joint* Create(b2World& world, b2Body& own, b2Body& connected, std::string& error) override;

private:
    bool ValidLimits(const JointAngleLimits2D& l, std::string& error) const;

    bool useMotor_ = false;
    JointMotor2D motor_;
    bool useLimits_ = false;
    JointAngleLimits2D limits_;
};

}  // namespace engine
