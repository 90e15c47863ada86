/*
 * Welds two Box2D bodies in the pose they have when the joint is made, rigidly or through an
 * angular spring. Create validates the fields, gets the anchors from the base class and builds the
 * weld; Refresh works out the spring again on the live joint. The setters store a checked value
 * and then call Refresh, so a change of spring needs no new joint.
 */
#include "engine/physics/FixedJoint2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void FixedJoint2D::Reflect(TypeBuilder<FixedJoint2D>& t) {
    t.Base<AnchoredJoint2D>()
        .Field("dampingRatio", &FixedJoint2D::dampingRatio_)
        .Field("frequency", &FixedJoint2D::frequency_);
}

void FixedJoint2D::SetDampingRatio(float ratio) {
    if (!std::isfinite(ratio) || ratio < 0.0f) {
        Log::Error(Describe() + ": the damping ratio must be zero or more; it is left as it was");
        return;
    }
    dampingRatio_ = ratio;
    Refresh();
}

void FixedJoint2D::SetFrequency(float hertz) {
    if (!std::isfinite(hertz) || hertz < 0.0f) {
        Log::Error(Describe() + ": the frequency must be zero or more; it is left as it was");
        return;
    }
    frequency_ = hertz;
    Refresh();
}

b2Joint* FixedJoint2D::Create(b2World& world, b2Body& own, b2Body& connected, std::string& error) {
    // Checked again here because reflection reaches these fields without going through the
    // setters.
    if (!std::isfinite(frequency_) || !std::isfinite(dampingRatio_) || frequency_ < 0.0f || dampingRatio_ < 0.0f) {
        error = "the frequency and damping ratio must be numbers of zero or more";
        return nullptr;
    }
    Vector2 a, b;
    if (!LocalAnchors(own, connected, a, b, error)) return nullptr;
    b2WeldJointDef def;
    def.bodyA = &own;
    def.bodyB = &connected;
    def.collideConnected = enableCollision();
    def.localAnchorA = ToB2(a);
    def.localAnchorB = ToB2(b);
    def.referenceAngle = connected.GetAngle() - own.GetAngle();
    // Frequency 0 leaves stiffness 0, which Box2D takes as rigid.
    if (frequency_ > 0.0f) b2AngularStiffness(def.stiffness, def.damping, frequency_, dampingRatio_, &own, &connected);
    return world.CreateJoint(&def);
}

void FixedJoint2D::Refresh() {
    if (!joint_) return;
    auto* w = static_cast<b2WeldJoint*>(joint_);
    // Zero is the rigid setting, so lowering the frequency to 0 on a live joint clears an earlier
    // spring.
    float stiffness = 0.0f, damping = 0.0f;
    // The spring is derived from the bodies' inertia, so it goes stale when that changes, even if
    // the settings do not.
    if (frequency_ > 0.0f) b2AngularStiffness(stiffness, damping, frequency_, dampingRatio_, w->GetBodyA(), w->GetBodyB());
    if (stiffness != w->GetStiffness()) w->SetStiffness(stiffness);
    if (damping != w->GetDamping()) w->SetDamping(damping);
}

}  // namespace engine
