/*
 * Holds what the 2D colliders share and passes their life cycle on to the physics world. Enabling
 * adds the collider there and disabling removes it; a setter stores its value first and then has
 * the shapes remade from it. Material values are looked up on request, and touch queries are
 * answered from the live fixtures or the contact tracker.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void Collider2D::Reflect(TypeBuilder<Collider2D>& t) {
    t.Field("offset", &Collider2D::offset_)
        .Field("isTrigger", &Collider2D::isTrigger_)
        .Field("density", &Collider2D::density_)
        .Field("sharedMaterial", &Collider2D::sharedMaterial_);
}

// Ignored pairs are forgotten even if the collider is not registered, so none outlives it.
Collider2D::~Collider2D() {
    PhysicsWorld& world = PhysicsWorld::Get();
    if (registered_) world.Orphan(*this);
    world.ForgetIgnoredPairsOf(*this);
}

void Collider2D::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }
void Collider2D::OnDisable() { PhysicsWorld::Get().RemoveCollider(*this); }

bool Collider2D::Finite(Vector2 v) { return IsFinite(v); }

std::string Collider2D::Describe() const {
    const std::string typeName = type() ? type()->name : std::string("Collider2D");
    return typeName + " on " + (gameObject() ? gameObject()->path() : std::string("(no object)"));
}

// Only the latest message is remembered, so a problem that persists over many rebuilds is logged
// once.
void Collider2D::Report(const std::string& problem, bool warningOnly) {
    if (problem == lastProblem_) return;
    lastProblem_ = problem;
    if (warningOnly) Log::Warning(Describe() + ": " + problem);
    else Log::Error(Describe() + ": " + problem + "; the collider is left out of the simulation");
}

void Collider2D::Rebuild() { PhysicsWorld::Get().RebuildCollider(*this); }

void Collider2D::RebuildPieces(const std::vector<uint64_t>& groups, const ColliderShapes& pieces) {
    PhysicsWorld::Get().RebuildColliderPieces(*this, groups, pieces);
}

void Collider2D::SetIsTrigger(bool trigger) {
    // Remaking ends current contacts, so setting the same value must not get that far.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // Solid contacts end and trigger ones begin: the calls change kind, so no contact is carried over.
    PhysicsWorld::Get().RemakeColliderWithExits(*this);
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    Rebuild();
}

void Collider2D::SetDensity(float density) {
    density_ = density;
    Rebuild();
}

void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    sharedMaterial_ = std::move(material);
    Rebuild();
}

// A body without a material falls through to the project default, just like a missing body.
float Collider2D::friction() const {
    if (sharedMaterial_) return sharedMaterial_->friction();
    if (attached_ && attached_->sharedMaterial()) return attached_->sharedMaterial()->friction();
    return PhysicsWorld::Get().defaultFriction();
}

float Collider2D::bounciness() const {
    if (sharedMaterial_) return sharedMaterial_->bounciness();
    if (attached_ && attached_->sharedMaterial()) return attached_->sharedMaterial()->bounciness();
    return PhysicsWorld::Get().defaultBounciness();
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    if (!IsFinite(worldPoint)) return false;
    for (const b2Fixture* f : fixtures_) {
        // One hit among the fixtures is enough. TestPoint looks at geometry alone, hence the
        // separate check for a disabled body. Chain shapes have no inside and never contain a
        // point.
        if (f->GetBody()->IsEnabled() && f->TestPoint(ToB2(worldPoint))) return true;
    }
    return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const {
    // Contacts held while shapes are being remade still count as touching.
    return PhysicsWorld::Get().contacts().IsTouching(this, other);
}

}  // namespace engine
