#pragma once
#include "engine/physics/Joint2D.h"

namespace engine {

// Holds the connected body where it stood relative to the joint's body when the joint was made. With a
// frequency above 0 it holds it by a spring instead of rigidly.
class FixedJoint2D : public AnchoredJoint2D {
public:
    static void Reflect(TypeBuilder<FixedJoint2D>& t);

    float dampingRatio() const { return dampingRatio_; }
    void SetDampingRatio(float ratio);
    float frequency() const { return frequency_; }
    void SetFrequency(float hertz);

protected:
    b2Joint* Create(b2World& world, b2Body& own, b2Body& connected, std::string& error) override;
    void Refresh() override;

private:
    float dampingRatio_ = 0.0f;
    float frequency_ = 0.0f;
};

}  // namespace engine
