#pragma once
#include "engine/physics/Joint2D.h"
#include "engine/physics/JointParts2D.h"

namespace engine {

// A wheel on a sprung axle: the connected body (the wheel) turns freely about the anchor and travels
// along the suspension direction against a spring. The motor drives the wheel's turn relative to the
// joint's body: a negative speed turns it clockwise, which rolls a car towards +x.
class WheelJoint2D : public AnchoredJoint2D {
public:
    static void Reflect(TypeBuilder<WheelJoint2D>& t);

    const JointSuspension2D& suspension() const { return suspension_; }
    void SetSuspension(const JointSuspension2D& suspension);
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool useMotor);
    const JointMotor2D& motor() const { return motor_; }
    void SetMotor(const JointMotor2D& motor);

    // The wheel's turning speed relative to the joint's body, degrees per second.
    float jointSpeed() const;
    // How far the wheel sits from its rest position along the suspension, metres.
    float jointTranslation() const;
    float GetMotorTorque(float timeStep) const;

protected:
    b2Joint* Create(b2World& world, b2Body& own, b2Body& connected, std::string& error) override;
    void Refresh() override;

private:
    bool ValidSuspension(const JointSuspension2D& s, std::string& error) const;

    JointSuspension2D suspension_;
    bool useMotor_ = false;
    JointMotor2D motor_;
};

}  // namespace engine
