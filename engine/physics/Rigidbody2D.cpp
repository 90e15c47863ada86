/*
 * Keeps one Box2D body in agreement with its object's transform and with the settings stored here.
 * The physics world adds and removes the body as the component is enabled and disabled; until
 * body_ is set, setters just store values and getters fall back to the stored value or the
 * transform. Pose calls go through SyncFromTransform, which pulls changes of the object into the
 * body, while calls that affect mass set massDirty_ and let ApplyMassIfDirty settle it. Box2D
 * works in radians and this interface in degrees, so angles and angular velocities are converted
 * at the border.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void Rigidbody2D::Reflect(TypeBuilder<Rigidbody2D>& t) {
    // The fields are bound straight to the members, so values arriving this way pass none of the
    // setters' checks; ValidateAuthored is what repairs them.
    t.Field("bodyType", &Rigidbody2D::bodyType_)
        .Field("simulated", &Rigidbody2D::simulated_)
        .Field("useAutoMass", &Rigidbody2D::useAutoMass_)
        .Field("mass", &Rigidbody2D::mass_)
        .Field("drag", &Rigidbody2D::drag_)
        .Field("angularDrag", &Rigidbody2D::angularDrag_)
        .Field("gravityScale", &Rigidbody2D::gravityScale_)
        .Field("freezeRotation", &Rigidbody2D::freezeRotation_)
        .Field("collisionDetectionMode", &Rigidbody2D::collisionDetection_)
        .Field("sharedMaterial", &Rigidbody2D::sharedMaterial_)
        .Field("velocity", &Rigidbody2D::velocity_)
        .Field("angularVelocity", &Rigidbody2D::angularVelocity_)
        .Method("WakeUp", &Rigidbody2D::WakeUp)
        .Method("Sleep", &Rigidbody2D::Sleep)
        .Method("SetSimulated", &Rigidbody2D::SetSimulated);
}

Rigidbody2D::~Rigidbody2D() {
    // A body still set here means the component is freed without having been removed, so the world
    // must let go of its pointer to it.
    if (body_) PhysicsWorld::Get().Orphan(*this);
}

void Rigidbody2D::OnEnable() { PhysicsWorld::Get().AddBody(*this); }
void Rigidbody2D::OnDisable() { PhysicsWorld::Get().RemoveBody(*this); }

std::string Rigidbody2D::Describe() const {
    return "Rigidbody2D on " + (gameObject() ? gameObject()->path() : std::string("(no object)"));
}

// Logs and returns false for NaN or infinity, so that a setter can return early and keep its old
// value.
bool Rigidbody2D::CheckFinite(float value, const char* what) const {
    if (std::isfinite(value)) return true;
    Log::Error(Describe() + ": the " + what + " is not a number; it is ignored");
    return false;
}

bool Rigidbody2D::CheckFinite(Vector2 value, const char* what) const {
    if (IsFinite(value)) return true;
    Log::Error(Describe() + ": the " + what + " is not a number; it is ignored");
    return false;
}

// Replaces unusable stored values with defaults, logging each one: a mass of -2 becomes 1, an
// infinite drag becomes 0. Zero is accepted for drag but not for mass.
void Rigidbody2D::ValidateAuthored() {
    auto fix = [&](float& v, bool ok, float fallback, const char* what) {
        if (ok) return;
        Log::Error(Describe() + ": the " + what + " cannot be " + std::to_string(v) + "; " + std::to_string(fallback) +
                   " is used");
        v = fallback;
    };
    fix(mass_, std::isfinite(mass_) && mass_ > 0.0f, 1.0f, "mass");
    fix(drag_, std::isfinite(drag_) && drag_ >= 0.0f, 0.0f, "drag");
    fix(angularDrag_, std::isfinite(angularDrag_) && angularDrag_ >= 0.0f, 0.05f, "angular drag");
    fix(gravityScale_, std::isfinite(gravityScale_), 1.0f, "gravity scale");
    fix(angularVelocity_, std::isfinite(angularVelocity_), 0.0f, "angular velocity");
    if (!IsFinite(velocity_)) {
        Log::Error(Describe() + ": the velocity is not a number; 0, 0 is used");
        velocity_ = {};
    }
}

// Recomputes the body's mass data after a change. Box2D derives mass from the shapes first; the
// authored mass then overrides it unless auto mass is on and the shapes have some mass.
void Rigidbody2D::ApplyMassIfDirty() {
    if (!body_ || !massDirty_) return;
    // Cleared even for bodies that are not dynamic, which have no mass to set; SetBodyType raises
    // the flag again when the type changes.
    massDirty_ = false;
    if (body_->GetType() != b2_dynamicBody) return;
    body_->ResetMassData();  // from the colliders' densities
    b2MassData md;
    body_->GetMassData(&md);
    // Box2D leaves a body without area massless, and so immovable: it takes the authored mass instead.
    if (useAutoMass_ && md.mass > 0.0f) return;
    const float centreSq = b2Dot(md.center, md.center);
    // Box2D reports inertia about the body's origin, so the m c² part is taken off before scaling
    // by the mass ratio. With shape mass 1, centre (1, 0), reported inertia 1.25 and mass_ 2, this
    // gives 0.25, scaled to 0.5.
    const float shapeInertia = md.mass > 0.0f ? md.I - md.mass * centreSq : 0.0f;  // about the centre of mass
    // A shapeless body still turns under torque, like a disc of half a metre.
    float inertia = shapeInertia > 0.0f ? shapeInertia * (mass_ / md.mass) : 0.125f * mass_;
    // Box2D takes inertia about the origin and subtracts m c² again; keep the difference clear of rounding.
    inertia = std::fmax(inertia, 1e-6f * mass_ * (1.0f + centreSq));
    md.mass = mass_;
    // Moved back to the origin with the new mass: in the same example 0.5 + 2 * 1 = 2.5, from
    // which Box2D recovers 0.5.
    md.I = inertia + mass_ * centreSq;
    body_->SetMassData(&md);
}

// Pulls the object's pose and scale into the body if they changed since the last sync. Cheap when
// nothing did, so getters and setters can call it freely.
void Rigidbody2D::SyncFromTransform() {
    if (!body_) return;
    Transform* t = transform();
    const uint64_t version = t->worldVersion();
    int depth = 0;
    const uint64_t signature = ChainSignature(t, &depth);
    if (version == syncedVersion_ && signature == chainSignature_) return;
    PhysicsWorld& world = PhysicsWorld::Get();
    if (signature != chainSignature_) {
        chainSignature_ = signature;
        // The world writes poses back parents first, so a new depth in the hierarchy makes its
        // sorted order stale.
        if (depth != depth_) {
            depth_ = depth;
            world.MarkWriteOrderDirty();
        }
    }
    // Recorded before the finite check, so a bad pose is logged once per change rather than on
    // every call.
    syncedVersion_ = version;
    syncedZ_ = t->position().z;
    Pose2D pose = WorldPose(*t);
    if (!IsFinite(pose.position) || !IsFinite(pose.angle)) {
        Log::Error(Describe() + ": the object's position or rotation is not a number; the body stays where it was");
        return;
    }
    const b2Vec2 p = body_->GetPosition();
    const float a = body_->GetAngle();
    const float angle = ContinuousAngle(a, pose.angle);
    // Compared exactly, because setting an unchanged pose would needlessly wake the body.
    if (p.x != pose.position.x || p.y != pose.position.y || angle != a) {
        body_->SetTransform(ToB2(pose.position), angle);
        if (body_->GetType() != b2_staticBody) {
            body_->SetAwake(true);
        } else {
            // A static body does not move by itself, but sleeping bodies resting on it must wake
            // to notice that it has moved.
            for (b2ContactEdge* ce = body_->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
        }
    }
    const Vector2 scale = LossyScale2D(*t);
    if (scale != syncedScale_) {
        syncedScale_ = scale;
        // Every shape of the body is measured through this object's scale.
        std::vector<Collider2D*> attached = colliders_;
        // Walks a copy, so the loop stays valid even if a rebuild alters colliders_.
        for (Collider2D* c : attached) world.RebuildCollider(*c);
    }
}

// Settings ---------------------------------------------------------------------------------------------

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType_) return;
    bodyType_ = type;
    if (!body_) return;
    // Changing the type makes Box2D destroy the body's contacts, so the tracker is put on hold
    // around it.
    ContactTracker::HoldScope hold(PhysicsWorld::Get().contacts());
    body_->SetType(type == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                   : type == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                        : b2_staticBody);
    // SetType recomputes mass from the shapes, which would lose an authored mass.
    massDirty_ = true;
    ApplyMassIfDirty();
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (simulated == simulated_) return;
    simulated_ = simulated;
    if (!body_) return;
    // The pose is brought up to date first, so shapes re-enter the simulation where the object is
    // now.
    SyncFromTransform();
    body_->SetEnabled(simulated);
    // Disabling a body ends its contacts outside a step, so they are flushed here instead of
    // waiting for the next one.
    PhysicsWorld::Get().contacts().FlushOutOfStep();
}

void Rigidbody2D::SetUseAutoMass(bool autoMass) {
    useAutoMass_ = autoMass;
    massDirty_ = true;
    ApplyMassIfDirty();
}

// For a dynamic body this is the mass in effect, which under auto mass can differ from the stored
// mass_.
float Rigidbody2D::mass() const {
    if (body_ && body_->GetType() == b2_dynamicBody) {
        const_cast<Rigidbody2D*>(this)->ApplyMassIfDirty();
        return body_->GetMass();
    }
    return mass_;
}

void Rigidbody2D::SetMass(float mass) {
    if (!std::isfinite(mass) || !(mass > 0.0f)) {
        Log::Error(Describe() + ": the mass must be greater than zero; it is left at " + std::to_string(mass_));
        return;
    }
    // With auto mass on, the value is kept but takes effect only while the shapes give no mass.
    mass_ = mass;
    massDirty_ = true;
    ApplyMassIfDirty();
}

float Rigidbody2D::inertia() const {
    if (!body_ || body_->GetType() != b2_dynamicBody) return 0.0f;
    const_cast<Rigidbody2D*>(this)->ApplyMassIfDirty();
    const b2Vec2 c = body_->GetLocalCenter();
    // GetInertia is about the body's origin; removing m c² gives it about the centre of mass, as
    // in 2.5 - 2 * 1 = 0.5.
    return body_->GetInertia() - body_->GetMass() * b2Dot(c, c);
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
    if (!body_) return position();
    const_cast<Rigidbody2D*>(this)->ApplyMassIfDirty();
    return FromB2(body_->GetWorldCenter());
}

void Rigidbody2D::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) {
        Log::Error(Describe() + ": the drag must be zero or more; it is left at " + std::to_string(drag_));
        return;
    }
    drag_ = drag;
    if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) {
        Log::Error(Describe() + ": the angular drag must be zero or more; it is left at " + std::to_string(angularDrag_));
        return;
    }
    angularDrag_ = drag;
    if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!CheckFinite(scale, "gravity scale")) return;
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // A sleeping body is not integrated, so it would hang still under the new scale until
        // something woke it.
        body_->SetAwake(true);
    }
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (!body_) return;
    body_->SetFixedRotation(freeze);
    // SetFixedRotation also resets the mass data from the shapes, so the authored mass has to be
    // applied again.
    massDirty_ = true;
    ApplyMassIfDirty();
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    collisionDetection_ = mode;
    if (body_) body_->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    sharedMaterial_ = std::move(material);
    std::vector<Collider2D*> attached = colliders_;
    for (Collider2D* c : attached) {
        // Colliders with a material of their own are unaffected by the body's and keep their
        // fixtures.
        if (!c->sharedMaterial()) PhysicsWorld::Get().RebuildCollider(*c);
    }
}

// Pose and motion --------------------------------------------------------------------------------------

Vector2 Rigidbody2D::position() const {
    if (!body_) return transform() ? Vector2(transform()->position()) : Vector2{};
    // Picks up a move made through the transform since the last sync, so the answer is not a stale
    // pose.
    const_cast<Rigidbody2D*>(this)->SyncFromTransform();
    return FromB2(body_->GetPosition());
}

void Rigidbody2D::SetPosition(Vector2 position) {
    if (!CheckFinite(position, "position")) return;
    if (!body_) {
        Vector3 p = transform()->position();
        transform()->SetPosition({position.x, position.y, p.z});
        return;
    }
    SyncFromTransform();  // a turn of the object made this frame is kept
    body_->SetTransform(ToB2(position), body_->GetAngle());
    if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
    transform()->SetPosition({position.x, position.y, syncedZ_});
    // Marks our own write to the transform as already seen; otherwise the next sync would take it
    // for an outside move and read it back.
    syncedVersion_ = transform()->worldVersion();
}

float Rigidbody2D::rotation() const {
    if (!body_) return transform() ? transform()->eulerAngles().z : 0.0f;
    const_cast<Rigidbody2D*>(this)->SyncFromTransform();
    return body_->GetAngle() * Mathf::Rad2Deg;
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!CheckFinite(degrees, "rotation")) return;
    if (!body_) {
        transform()->SetRotation(Quaternion::AngleZ(degrees));
        return;
    }
    SyncFromTransform();
    // The body keeps whole turns that the transform's quaternion cannot: after 720 degrees it
    // stands at 4π and rotation() still reads about 720.
    body_->SetTransform(body_->GetPosition(), degrees * Mathf::Deg2Rad);
    if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
    transform()->SetRotation(Quaternion::AngleZ(degrees));
    syncedVersion_ = transform()->worldVersion();
}

Vector2 Rigidbody2D::velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    if (!CheckFinite(velocity, "velocity")) return;
    // Stored as well as passed on, but while a body exists velocity() reads the body, whose speed
    // drifts away from this value as it is simulated.
    velocity_ = velocity;
    if (body_) body_->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * Mathf::Rad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!CheckFinite(degreesPerSecond, "angular velocity")) return;
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

Vector2 Rigidbody2D::GetPointVelocity(Vector2 worldPoint) const {
    // Without a body the spin is left out and every point gets the stored linear velocity.
    if (!body_) return velocity_;
    return FromB2(body_->GetLinearVelocityFromWorldPoint(ToB2(worldPoint)));
}

// An impulse changes the velocity at once, while a force accumulates until the next step. Both
// wake the body, and Box2D ignores them unless it is dynamic.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!CheckFinite(force, "force") || !body_ || !simulated_) return;
    if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulseToCenter(ToB2(force), true);
    else body_->ApplyForceToCenter(ToB2(force), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!CheckFinite(torque, "torque") || !body_ || !simulated_) return;
    // Torque goes through unconverted, unlike angular velocity, which is in degrees here.
    if (mode == ForceMode2D::Impulse) body_->ApplyAngularImpulse(torque, true);
    else body_->ApplyTorque(torque, true);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 position, ForceMode2D mode) {
    if (!CheckFinite(force, "force") || !CheckFinite(position, "position of a force") || !body_ || !simulated_) return;
    // The turning effect depends on the arm from the centre of mass to position, so the body must
    // stand at the object's current pose first; AddForce acts at the centre and needs no sync.
    SyncFromTransform();
    if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulse(ToB2(force), ToB2(position), true);
    else body_->ApplyForce(ToB2(force), ToB2(position), true);
}

bool Rigidbody2D::IsAwake() const { return body_ && body_->IsAwake(); }
void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}
void Rigidbody2D::Sleep() {
    // Box2D zeroes the velocities and pending forces of a body put to sleep, so waking it does not
    // resume its motion.
    if (body_) body_->SetAwake(false);
}
bool Rigidbody2D::IsSimulating() const { return body_ && simulated_; }

}  // namespace engine
