/*
 * Ties a joint component's life to the physics world and works out where its anchors lie. Enabling
 * registers the joint with PhysicsWorld and disabling removes it; the world also carries out the
 * release and creation that Recreate asks for. Setters for values fixed at creation store the
 * value and then call Recreate. Anchored joints call LocalAnchors from their Create to turn
 * object-space anchors into body-space ones.
 */
#include "engine/physics/Joint2D.h"

#include <box2d/box2d.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void Joint2D::Reflect(TypeBuilder<Joint2D>& t) {
    t.Field("connectedBody", &Joint2D::connectedBody_).Field("enableCollision", &Joint2D::enableCollision_);
}

Joint2D::~Joint2D() {
    // Either state means the world may still refer to this joint, so it is told before the memory
    // goes.
    if (registered_ || joint_) PhysicsWorld::Get().Orphan(*this);
}

void Joint2D::OnEnable() {
    lastProblem_.clear();  // a joint switched on again says again what is wrong with it
    PhysicsWorld::Get().AddJoint(*this);
}

void Joint2D::OnDisable() { PhysicsWorld::Get().RemoveJoint(*this); }

Rigidbody2D* Joint2D::attachedRigidbody() const { return gameObject() ? gameObject()->GetComponent<Rigidbody2D>() : nullptr; }

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
    connectedBody_.Reset(body);
    // A new assignment starts afresh: the history of the previous body and its last message must
    // not affect how this one is reported.
    wasConnected_ = false;
    lastProblem_.clear();
    Recreate();
}

void Joint2D::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    Recreate();
}

Vector2 Joint2D::reactionForce() const {
    if (!joint_) return {};
    // Box2D takes the inverse time step to turn the step's impulse into a force: a step of 0.02 s
    // passes 50.
    return FromB2(joint_->GetReactionForce(1.0f / Time::fixedDeltaTime()));
}

float Joint2D::reactionTorque() const {
    if (!joint_) return 0.0f;
    return joint_->GetReactionTorque(1.0f / Time::fixedDeltaTime());
}

void Joint2D::Recreate() {
    // An unregistered joint has nothing to rebuild; the stored values are read when it is next
    // created.
    if (!registered_) return;
    PhysicsWorld& world = PhysicsWorld::Get();
    world.ReleaseJoint(*this);
    world.TryCreateJoint(*this);
}

std::string Joint2D::Describe() const {
    const std::string typeName = type() ? type()->name : std::string("Joint2D");
    return typeName + " on " + (gameObject() ? gameObject()->path() : std::string("(no object)"));
}

void Joint2D::Report(const std::string& problem) {
    // Repeated attempts that fail for the same reason log once; a different problem is logged
    // again.
    if (problem == lastProblem_) return;
    lastProblem_ = problem;
    Log::Error(Describe() + ": " + problem + "; the joint does nothing");
}

// Anchored joints --------------------------------------------------------------------------------------

void AnchoredJoint2D::Reflect(TypeBuilder<AnchoredJoint2D>& t) {
    t.Base<Joint2D>()
        .Field("anchor", &AnchoredJoint2D::anchor_)
        .Field("connectedAnchor", &AnchoredJoint2D::connectedAnchor_)
        .Field("autoConfigureConnectedAnchor", &AnchoredJoint2D::autoConfigureConnectedAnchor_);
}

void AnchoredJoint2D::SetAnchor(Vector2 anchor) {
    anchor_ = anchor;
    Recreate();
}

void AnchoredJoint2D::SetConnectedAnchor(Vector2 anchor) {
    connectedAnchor_ = anchor;
    Recreate();
}

void AnchoredJoint2D::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
    autoConfigureConnectedAnchor_ = autoConfigure;
    Recreate();
}

bool AnchoredJoint2D::LocalAnchors(b2Body& own, b2Body& connected, Vector2& ownLocal, Vector2& connectedLocal,
                                   std::string& error) {
    if (!IsFinite(anchor_) || !IsFinite(connectedAnchor_)) {
        error = "an anchor is not a number";
        return false;
    }
    // Neither body is tested for null, so Create may only run once both are present.
    Transform* ownT = attachedRigidbody()->transform();
    Transform* otherT = connectedBody()->transform();
    const Vector2 worldAnchor = ownT->TransformPoint(anchor_);
    // Overwrites the stored connected anchor, so connectedAnchor() then returns the computed
    // point. Without rotation or scale, own at (2, 0) with anchor (1, 0) gives world (3, 0); a
    // connected object at (5, 0) gets (-2, 0).
    if (autoConfigureConnectedAnchor_) connectedAnchor_ = otherT->InverseTransformPoint(worldAnchor);
    const Vector2 worldConnected = otherT->TransformPoint(connectedAnchor_);
    // Finite anchors can still overflow once the transforms are applied, hence the second check.
    if (!IsFinite(worldAnchor) || !IsFinite(worldConnected)) {
        error = "an anchor is not a number at its object's scale";
        return false;
    }
    // Goes through world space because Box2D bodies carry no scale: at object scale 2, anchor (1,
    // 0) becomes (2, 0) in the body's frame.
    ownLocal = FromB2(own.GetLocalPoint(ToB2(worldAnchor)));
    connectedLocal = FromB2(connected.GetLocalPoint(ToB2(worldConnected)));
    return true;
}

}  // namespace engine
