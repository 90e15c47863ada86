/*
 * Owns the Box2D world and keeps it in step with the engine's bodies, colliders and joints.
 * Components register through the Add methods and leave through Remove or Orphan, while the Box2D
 * objects made for them point back through their user data. Each fixed step copies transform
 * changes in, runs the solver, repairs broken bodies, writes poses back and then delivers
 * contacts. A collider hangs on the nearest body at or above its object, or on a static body of
 * its own, and is moved over when that changes. The settings are read on first use and again after
 * a reset.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/ShapeBuilder.h"
#include "engine/render/Gizmos.h"
#include "engine/runtime/ProjectSettings.h"

namespace engine {
namespace {

Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
// The pointer is stored by TryCreateJoint once the joint exists. Callers also compare joint_ with
// the Box2D joint before they act on the result.
Joint2D* JointOf(const b2Joint* j) { return reinterpret_cast<Joint2D*>(const_cast<b2Joint*>(j)->GetUserData().pointer); }

// The smaller id goes in the upper half, so the order of the arguments does not matter: ids 7 and
// 3 give (3 << 32) | 7 either way.
uint64_t PairKey(const Collider2D& a, const Collider2D& b) {
    auto ia = static_cast<uint32_t>(a.GetInstanceID());
    auto ib = static_cast<uint32_t>(b.GetInstanceID());
    if (ia > ib) std::swap(ia, ib);
    return (static_cast<uint64_t>(ia) << 32) | ib;
}

// Filters the collider's contacts again in the next step, waking its body so that it acts on the result.
void Refilter(const std::vector<b2Fixture*>& fixtures) {
    for (b2Fixture* f : fixtures) {
        f->Refilter();
        f->GetBody()->SetAwake(true);
    }
}

template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: components freed late at exit may still call in.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

// Every layer collides with every other until the settings are read.
PhysicsWorld::PhysicsWorld() { layerMasks_.fill(~0u); }

const std::vector<Rigidbody2D*>& PhysicsWorld::bodies() const { return bodies_.items(); }
const std::vector<Collider2D*>& PhysicsWorld::colliders() const { return colliders_.items(); }
const std::vector<Joint2D*>& PhysicsWorld::joints() const { return joints_.items(); }

void PhysicsWorld::EnsureSettings() {
    if (settingsRead_) return;
    // Set before the parsing, so a call that came back here meanwhile would return at once. Bad
    // settings are not parsed again either, as Parse always gives usable values.
    settingsRead_ = true;
    const PhysicsSettings s = PhysicsSettings::Parse(ProjectSettings::Section("physics"), &ProjectSettings::LayerIndex);
    gravity_ = s.gravity;
    velocityIterations_ = s.velocityIterations;
    positionIterations_ = s.positionIterations;
    defaultFriction_ = s.defaultFriction;
    defaultBounciness_ = s.defaultBounciness;
    layerMasks_ = s.layerMasks;
}

b2World& PhysicsWorld::world() {
    if (!world_) {
        // The settings must come first, because the gravity goes into the world's constructor.
        EnsureSettings();
        world_ = std::make_unique<b2World>(ToB2(gravity_));
        // From here on Box2D asks ShouldCollide about pairs and reports contacts to contacts_.
        world_->SetContactFilter(this);
        world_->SetContactListener(&contacts_);
    }
    return *world_;
}

// Settings ---------------------------------------------------------------------------------------------

Vector2 PhysicsWorld::gravity() {
    EnsureSettings();
    return gravity_;
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
    // Without this, the first read of the settings would later overwrite the gravity set here.
    EnsureSettings();
    if (!IsFinite(gravity)) {
        Log::Error("Physics2D: the gravity is not a number; it is left as it was");
        return;
    }
    gravity_ = gravity;
    if (world_) {
        world_->SetGravity(ToB2(gravity));
        // A sleeping body is not simulated and would hang where it is until something else woke
        // it.
        for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) {
    EnsureSettings();
    // The range test also protects the shift below, which is undefined for counts outside 0-31.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return ((layerMasks_[static_cast<size_t>(a)] >> b) & 1u) != 0;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    EnsureSettings();
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics2D: IgnoreLayerCollision needs layers from 0 to 31, got " + std::to_string(a) + " and " +
                   std::to_string(b));
        return;
    }
    if (collide) {
        // Both rows change together, because LayersCollide looks only at the row of its first
        // argument.
        layerMasks_[static_cast<size_t>(a)] |= 1u << b;
        layerMasks_[static_cast<size_t>(b)] |= 1u << a;
    } else {
        layerMasks_[static_cast<size_t>(a)] &= ~(1u << b);
        layerMasks_[static_cast<size_t>(b)] &= ~(1u << a);
    }
    // Existing contacts are filtered again in the next step; pairs now allowed are looked for again.
    for (Collider2D* c : colliders_.items()) {
        int layer = c->gameObject()->layer();
        if (layer == a || layer == b) Refilter(c->fixtures_);
    }
}

void PhysicsWorld::SetPairIgnored(Collider2D& a, Collider2D& b, bool ignored) {
    // A collider paired with itself would only leave a useless key in the set.
    if (&a == &b) return;
    uint64_t key = PairKey(a, b);
    if (ignored) ignoredPairs_.insert(key);
    else ignoredPairs_.erase(key);
    // A change in the set does nothing to contacts that already exist, so both sides are filtered
    // again.
    Refilter(a.fixtures_);
    Refilter(b.fixtures_);
}

bool PhysicsWorld::PairIgnored(const Collider2D& a, const Collider2D& b) const {
    return ignoredPairs_.count(PairKey(a, b)) != 0;
}

void PhysicsWorld::ForgetIgnoredPairsOf(const Collider2D& c) {
    if (ignoredPairs_.empty()) return;
    auto id = static_cast<uint32_t>(c.GetInstanceID());
    for (auto it = ignoredPairs_.begin(); it != ignoredPairs_.end();) {
        // The id may sit in either half of the key. Erasing returns the next position, so the
        // iterator moves on only when nothing was erased.
        if (static_cast<uint32_t>(*it >> 32) == id || static_cast<uint32_t>(*it) == id) it = ignoredPairs_.erase(it);
        else ++it;
    }
}

float PhysicsWorld::defaultFriction() {
    EnsureSettings();
    return defaultFriction_;
}

float PhysicsWorld::defaultBounciness() {
    EnsureSettings();
    return defaultBounciness_;
}

// Box2D calls this for a possible pair and again after a refilter. Fixtures without a collider
// collide, then the layers decide, then the ignored pairs. The layers are read from the objects as
// they are now, not from syncedLayer_.
bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a || !b) return true;
    if (!LayersCollide(a->gameObject()->layer(), b->gameObject()->layer())) return false;
    return ignoredPairs_.empty() || ignoredPairs_.count(PairKey(*a, *b)) == 0;
}

// The step ----------------------------------------------------------------------------------------------

void PhysicsWorld::FixedStep(float dt) {
    // Written as a negation so that a NaN time step is refused along with zero and negative ones.
    if (!world_ || !(dt > 0.0f)) return;  // nothing has joined the world yet
    SyncBeforeStep();
    contacts_.BeginStep();
    world_->Step(dt, velocityIterations_, positionIterations_);
    contacts_.EndStep();
    // Must run before WriteBack: it takes the pose from before the step out of the transform,
    // which WriteBack would by then have overwritten with NaN.
    StopRunawayBodies();
    WriteBack();
    // Delivered last, when the transforms already show the result of the step.
    contacts_.DeliverStep();
}

void PhysicsWorld::Render() {
    if (!world_ || !Gizmos::enabled()) return;
    for (const PhysicsDebugLine& line : Physics2D::DebugLines()) Gizmos::DrawLine(line.from, line.to, line.color);
}

void PhysicsWorld::SyncBeforeStep() {
    // By index and through items() each time: a sync may add or remove entries.
    for (size_t i = 0; i < bodies_.items().size(); ++i) bodies_.items()[i]->SyncFromTransform();
    // Colliders come after the bodies, whose transform versions they are compared with, and before
    // the mass pass, because remaking fixtures marks the mass dirty.
    for (size_t i = 0; i < colliders_.items().size(); ++i) SyncCollider(*colliders_.items()[i]);
    for (size_t i = 0; i < bodies_.items().size(); ++i) bodies_.items()[i]->ApplyMassIfDirty();
    for (size_t i = 0; i < joints_.items().size(); ++i) {
        Joint2D& j = *joints_.items()[i];
        // Tried in every step, so a joint whose bodies join the world late, or return after being
        // removed, is made then. Problems are reported from here.
        if (!j.joint_) TryCreateJoint(j, true);
        if (j.joint_) j.Refresh();
    }
}

void PhysicsWorld::StopRunawayBodies() {
    // A body whose state stopped being a number (a force of 1e38 on a feather, a joint torn apart) would spread
    // NaN through its contacts to every body it touches and into the game's float-to-int conversions. It goes
    // back to where its object still is (the pose before this step) and stops there.
    for (Rigidbody2D* rb : bodies_.items()) {
        b2Body* b = rb->body_;
        if (!b || b->GetType() == b2_staticBody) continue;
        const b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(b->GetAngle()) && std::isfinite(v.x) &&
            std::isfinite(v.y) && std::isfinite(b->GetAngularVelocity())) {
            continue;
        }
        const Transform* t = rb->transform();
        Vector3 at = t->position();
        float radians = t->eulerAngles().z * Mathf::Deg2Rad;
        // When the transform is no number either, the world origin and angle 0 are the last
        // resort.
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) at = {};
        if (!std::isfinite(radians)) radians = 0.0f;
        b->SetTransform(b2Vec2(at.x, at.y), radians);
        b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        b->SetAngularVelocity(0.0f);
        Log::Error(rb->Describe() + ": the physics state is no longer a number; the body is stopped at (" +
                   std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
    }
}

void PhysicsWorld::WriteBack() {
    if (writeOrderDirty_) {
        // Parents first: a child body's pose is relative to where its parent has just been put.
        writeOrder_ = bodies_.items();
        // A stable sort keeps bodies of equal depth in the order they registered, so the write
        // order is repeatable.
        std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                         [](const Rigidbody2D* a, const Rigidbody2D* b) { return a->depth_ < b->depth_; });
        writeOrderDirty_ = false;
    }
    for (Rigidbody2D* rb : writeOrder_) {
        b2Body* b = rb->body_;
        // Adding or removing a body marks the order dirty, so the entries here all have a body in
        // the world.
        if (!b->IsEnabled() || b->GetType() == b2_staticBody) continue;
        const bool awake = b->IsAwake();
        // A body that fell asleep in this step still has wroteAwake_ set, so its final pose is
        // written once before it is skipped.
        if (!awake && !rb->wroteAwake_) continue;  // asleep since the last write: nothing moved
        rb->wroteAwake_ = awake;
        Transform* t = rb->transform();
        const b2Transform& xf = b->GetTransform();
        // Box2D knows no depth, so the z remembered from the transform is put back.
        t->SetPosition({xf.p.x, xf.p.y, rb->syncedZ_});
        // The half-angle turn from the body's own sine and cosine, without trigonometry: (1 + cos, sin) and
        // (sin, 1 - cos) both point along (cos a/2, sin a/2); take the one far from zero.
        const float c = xf.q.c, s = xf.q.s;
        // At 90 degrees c = 0 and s = 1 give w = 1 and z = 1, which scale to 0.707 each, the half
        // angle of 45 degrees. At 180 degrees c = -1 and s = 0 give w = 0 and z = 2, scaled to (0,
        // 1), where the first form would divide zero by zero.
        float w = c >= 0.0f ? 1.0f + c : s;
        float z = c >= 0.0f ? s : 1.0f - c;
        const float n = std::sqrt(w * w + z * z);
        t->SetRotation(Quaternion{0.0f, 0.0f, z / n, w / n});
        // Records the version this write produced, so that it can be told from a later move by
        // game code.
        rb->syncedVersion_ = t->worldVersion();
    }
}

void PhysicsWorld::OnReset() {
    // Runtime::Reset tore every component down first; anything still listed never got its teardown.
    for (Joint2D* j : joints_.items()) {
        // Only the pointers are dropped here. The Box2D objects behind them are freed together by
        // world_.reset() below.
        j->joint_ = nullptr;
        j->registered_ = false;
    }
    for (Collider2D* c : colliders_.items()) {
        c->fixtures_.clear();
        c->fixtureGroups_.clear();
        c->ownerBody_ = nullptr;
        c->staticBody_ = nullptr;
        c->attached_ = nullptr;
        c->registered_ = false;
    }
    for (Rigidbody2D* b : bodies_.items()) {
        b->body_ = nullptr;
        b->colliders_.clear();
    }
    joints_.Clear();
    colliders_.Clear();
    bodies_.Clear();
    writeOrder_.clear();
    writeOrderDirty_ = true;
    world_.reset();
    contacts_.Clear();
    ignoredPairs_.clear();
    // The next use reads the project settings again, which also drops gravity and layer changes
    // made at run time.
    settingsRead_ = false;
}

// Bodies -----------------------------------------------------------------------------------------------

// A world that has emptied (its scene unloaded) starts over before its next body: Box2D's trees and contact
// lists keep the order of their history, so a level would otherwise step differently after each scene before it,
// and a recorded run would not replay the same.
b2World& PhysicsWorld::worldForNewBody() {
    // The world must not be locked, since replacing it during a step would destroy it under the
    // running solver. The settings stay read, so the new world takes the current gravity_,
    // including one set by game code.
    if (world_ && world_->GetBodyCount() == 0 && world_->GetJointCount() == 0 && !world_->IsLocked()) world_.reset();
    return world();
}

// Makes the Box2D body from the component's stored values and the object's pose, then takes over
// the colliders that now belong to it. A body already in the world is left alone.
void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    if (rb.body_) return;
    b2World& w = worldForNewBody();
    rb.ValidateAuthored();
    Transform* t = rb.transform();
    Pose2D pose = WorldPose(*t);
    if (!IsFinite(pose.position) || !IsFinite(pose.angle)) {
        Log::Error(rb.Describe() + ": the object's position or rotation is not a number; the body starts at 0, 0");
        pose = {};
    }
    b2BodyDef def;
    def.type = rb.bodyType_ == RigidbodyType2D::Dynamic ? b2_dynamicBody
               : rb.bodyType_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                            : b2_staticBody;
    def.position = ToB2(pose.position);
    def.angle = pose.angle;
    def.linearVelocity = ToB2(rb.velocity_);
    // The component keeps degrees per second and Box2D wants radians: 180 becomes about 3.14.
    def.angularVelocity = rb.angularVelocity_ * Mathf::Deg2Rad;
    def.linearDamping = rb.drag_;
    def.angularDamping = rb.angularDrag_;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation_;
    def.bullet = rb.collisionDetection_ == CollisionDetectionMode2D::Continuous;
    def.enabled = rb.simulated_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    // Must be set before the colliders are looked at, because FindBodyFor passes over a
    // Rigidbody2D that has no body_.
    rb.body_ = w.CreateBody(&def);
    rb.syncedVersion_ = t->worldVersion();
    rb.chainSignature_ = ChainSignature(t, &rb.depth_);
    rb.syncedZ_ = t->position().z;
    rb.syncedScale_ = LossyScale2D(*t);
    // Starts as true so that the first WriteBack does not skip the body even if it is already
    // asleep.
    rb.wroteAwake_ = true;
    rb.massDirty_ = true;
    bodies_.Add(&rb);
    writeOrderDirty_ = true;

    // Colliders at or below the object that now have this as their nearest body move over to it.
    for (Collider2D* c : rb.gameObject()->GetComponentsInChildren<Collider2D>()) {
        // Skips colliders that have not registered yet, which find their body in AddCollider, and
        // those with a nearer body below this one.
        if (!c->registered_ || c->attached_ == &rb || FindBodyFor(*c) != &rb) continue;
        ContactTracker::HoldScope hold(contacts_);
        // Detaching first takes the collider off its old body's list, or destroys the static body
        // it stood on.
        DetachCollider(*c);
        AttachCollider(*c);
    }
    rb.ApplyMassIfDirty();
}

// Takes the body out while its object may live on. Joints go first, then the colliders are
// detached, the body is destroyed, and the colliders look for a new home.
void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    if (!rb.body_) return;
    b2Body* body = rb.body_;
    // Kept so that the body comes back moving as it left.
    rb.velocity_ = FromB2(body->GetLinearVelocity());
    rb.angularVelocity_ = body->GetAngularVelocity() * Mathf::Rad2Deg;
    // Both branches destroy the first joint in the list, so the list shrinks until the loop ends.
    // Left to DestroyBody, the joints would be freed with joint_ still pointing at them.
    while (b2JointEdge* je = body->GetJointList()) {
        Joint2D* j = JointOf(je->joint);
        if (j && j->joint_ == je->joint) {
            // The Joint2D stays registered, so SyncBeforeStep can make it again once both bodies
            // are back.
            ReleaseJoint(*j);
        } else {
            world_->DestroyJoint(je->joint);
        }
    }
    // A copy, because DetachCollider erases from rb.colliders_ during the loop.
    std::vector<Collider2D*> moving = rb.colliders_;
    // Torn down with its object: the colliders beside it on that object go next in the same teardown (those
    // below went first), so they are not given a standing body and shapes only to lose them a moment later.
    const bool objectGoes = rb.isMarkedForDestroy() && rb.gameObject()->isMarkedForDestroy();
    {
        ContactTracker::HoldScope hold(contacts_);
        // Must come before DestroyBody, which frees the body's fixtures and would leave fixtures_
        // dangling.
        for (Collider2D* c : moving) DetachCollider(*c);
        world_->DestroyBody(body);
        // Cleared before the colliders are attached again, so that FindBodyFor does not pick this
        // body.
        rb.body_ = nullptr;
        bodies_.Remove(&rb);
        writeOrderDirty_ = true;  // remade from bodies_ in the same order, less this one
        // The colliders stay: they go to the next body up, or stand alone.
        for (Collider2D* c : moving) {
            if (c->registered_ && !(objectGoes && c->gameObject() == rb.gameObject())) AttachCollider(*c);
        }
    }
    contacts_.FlushOutOfStep();
}

// The short way out: unlike RemoveBody it saves no velocities and finds no new body for the
// colliders. They stay registered without an ownerBody_, and the rebuild methods return early on
// that.
void PhysicsWorld::Orphan(Rigidbody2D& rb) {
    if (!rb.body_) return;
    ContactTracker::SilentScope silent(contacts_);
    while (b2JointEdge* je = rb.body_->GetJointList()) {
        if (Joint2D* j = JointOf(je->joint); j && j->joint_ == je->joint) j->joint_ = nullptr;
        world_->DestroyJoint(je->joint);
    }
    for (Collider2D* c : rb.colliders_) {
        DestroyFixtures(*c);
        c->attached_ = nullptr;
        c->ownerBody_ = nullptr;
    }
    rb.colliders_.clear();
    world_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
    bodies_.Remove(&rb);
    writeOrderDirty_ = true;
}

// Colliders --------------------------------------------------------------------------------------------

Rigidbody2D* PhysicsWorld::FindBodyFor(const Collider2D& c) const {
    // Starts at the collider's own object and climbs, so the nearest body wins. One that is out of
    // the world or about to be destroyed is passed over in favour of the next above.
    for (const GameObject* g = c.gameObject(); g; g = g->parent()) {
        for (const auto& comp : g->components()) {
            auto* rb = dynamic_cast<Rigidbody2D*>(comp.get());
            if (rb && rb->body_ && !rb->isMarkedForDestroy()) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider2D& c) {
    if (c.registered_) return;
    world();
    c.registered_ = true;
    colliders_.Add(&c);
    AttachCollider(c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
    if (!c.registered_) return;
    // Destroying the fixtures makes Box2D report the end of their contacts to contacts_, so the
    // tracker is told to forget the collider only afterwards.
    DetachCollider(c);
    contacts_.ForgetCollider(&c);
    c.registered_ = false;
    colliders_.Remove(&c);
    contacts_.FlushOutOfStep();
}

void PhysicsWorld::Orphan(Collider2D& c) {
    if (!c.registered_) return;
    ContactTracker::SilentScope silent(contacts_);
    if (world_) DetachCollider(c);
    contacts_.ForgetCollider(&c);
    c.registered_ = false;
    colliders_.Remove(&c);
}

// Expects a collider that is not attached. Afterwards ownerBody_ is the Box2D body that carries
// its shapes: the Rigidbody2D's, or a static one made here at the object's pose.
void PhysicsWorld::AttachCollider(Collider2D& c) {
    Rigidbody2D* rb = FindBodyFor(c);
    if (rb) {
        c.attached_ = rb;
        rb->colliders_.push_back(&c);
        c.ownerBody_ = rb->body_;
    } else {
        Pose2D pose = WorldPose(*c.transform());
        if (!IsFinite(pose.position) || !IsFinite(pose.angle)) pose = {};  // its shapes are refused below
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(pose.position);
        def.angle = pose.angle;
        c.staticBody_ = worldForNewBody().CreateBody(&def);
        c.ownerBody_ = c.staticBody_;
    }
    BuildFixtures(c);
}

void PhysicsWorld::DetachCollider(Collider2D& c) {
    // Comes first, while the bodies that hold the fixtures still exist.
    DestroyFixtures(c);
    if (c.attached_) {
        EraseValue(c.attached_->colliders_, &c);
        c.attached_->massDirty_ = true;
        c.attached_ = nullptr;
    }
    if (c.staticBody_) {
        world_->DestroyBody(c.staticBody_);
        c.staticBody_ = nullptr;
    }
    c.ownerBody_ = nullptr;
}

void PhysicsWorld::DestroyFixtures(Collider2D& c) {
    for (b2Fixture* f : c.fixtures_) f->GetBody()->DestroyFixture(f);
    c.fixtures_.clear();
    c.fixtureGroups_.clear();
    // The mass follows from the fixtures, so it is due to be worked out again.
    if (c.attached_) c.attached_->massDirty_ = true;
}

// Records the transform state before checking anything, so a collider that is refused is not tried
// again in every step, only once its object changes or a rebuild is asked for. On refusal it stays
// registered with no fixtures.
void PhysicsWorld::BuildFixtures(Collider2D& c) {
    if (!c.ownerBody_) return;
    Transform* t = c.transform();
    Rigidbody2D* rb = c.attached_;
    // What the shapes were made from, so that the next sync can tell when to remake them.
    c.chainSignature_ = ChainSignature(t, nullptr);
    c.syncedLayer_ = c.gameObject()->layer();
    c.syncedScale_ = LossyScale2D(*t);
    // On a body, the mark is the difference between the two versions. With 12 and 9 it is 3, and
    // if both go up by 5 it is still 3, so SyncCollider sees nothing to rebuild.
    c.syncedVersion_ = rb ? t->worldVersion() - rb->transform()->worldVersion() : t->worldVersion();

    if (!std::isfinite(c.density_) || c.density_ < 0.0f) {
        c.Report("the density must be a number of zero or more");
        return;
    }
    ColliderShapes local;
    std::string error, warning;
    if (!c.CollectShapes(local, error)) {
        c.Report(error);
        return;
    }
    Pose2D frame = WorldPose(rb ? *rb->transform() : *t);
    // Box2D bodies have no scale, so scale, offset and rotation relative to the body are all
    // worked into the shape points.
    Affine2D toBody = PlaneInFrame(*t, frame);
    BuiltShapes built;
    if (!BuildShapes(local, toBody, c.ownerBody_->GetType() == b2_dynamicBody, built, error, warning)) {
        c.Report(error);
        return;
    }
    // A warning does not stop the fixtures from being made; an error above does.
    if (!warning.empty()) c.Report(warning, true);
    else c.lastProblem_.clear();

    CreateFixtures(c, built);
}

void PhysicsWorld::CreateFixtures(Collider2D& c, BuiltShapes& built) {
    Rigidbody2D* rb = c.attached_;
    b2FixtureDef def;
    def.friction = c.friction();
    def.restitution = c.bounciness();
    def.density = c.density_;
    def.isSensor = c.isTrigger_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    uint64_t group = Collider2D::kNoGroup;
    // Captures group by reference, so each fixture is tagged with the value current at the call.
    // The two lists must stay parallel, as RebuildColliderPieces matches them by index.
    // CreateFixture clones the shape, so passing a local one is fine.
    auto add = [&](const b2Shape& shape) {
        def.shape = &shape;
        c.fixtures_.push_back(c.ownerBody_->CreateFixture(&def));
        c.fixtureGroups_.push_back(group);
    };
    for (const auto& s : built.circles) add(s);
    for (const auto& s : built.polygons) add(s);
    for (auto& chain : built.chains) {
        const size_t n = chain.size();
        // Box2D chains collide from one side only, so an open chain is added twice, the second
        // time with its points reversed.
        for (int side = 0; side < 2; ++side) {
            if (side == 1) std::reverse(chain.begin(), chain.end());
            // The ghost points extend the end segments in a straight line: for (0,0), (2,0) they
            // are (-2,0) and (4,0). This needs at least two points.
            b2Vec2 before = chain[0] + (chain[0] - chain[1]);
            b2Vec2 after = chain[n - 1] + (chain[n - 1] - chain[n - 2]);
            b2ChainShape shape;
            shape.CreateChain(chain.data(), static_cast<int32>(n), before, after);
            add(shape);
        }
    }
    // A loop is added once, so the order of its points decides which side is solid.
    for (const auto& loop : built.loops) {
        b2ChainShape shape;
        shape.CreateLoop(loop.data(), static_cast<int32>(loop.size()));
        add(shape);
    }
    for (const auto& piece : built.pieces) {
        // Pieces bring their own group and ghost points, which lets a few of them be replaced
        // later without touching their neighbours.
        group = piece.group;
        b2ChainShape shape;
        if (piece.closed) {
            shape.CreateLoop(piece.points.data(), static_cast<int32>(piece.points.size()));
        } else {
            shape.CreateChain(piece.points.data(), static_cast<int32>(piece.points.size()), piece.before, piece.after);
        }
        add(shape);
    }
    if (rb) rb->massDirty_ = true;
}

// Replaces only the fixtures of the given groups and leaves the others, with their contacts, in
// place. Groups without new pieces are simply removed.
void PhysicsWorld::RebuildColliderPieces(Collider2D& c, const std::vector<uint64_t>& groups, const ColliderShapes& pieces) {
    if (!c.registered_ || !c.ownerBody_) return;
    if (c.fixtures_.empty()) {
        // Refused or empty until now: nothing to keep, so it is made whole (and checked whole) again.
        RebuildCollider(c);
        return;
    }
    ContactTracker::HoldScope hold(contacts_);
    std::vector<uint64_t> sorted(groups);
    std::sort(sorted.begin(), sorted.end());
    size_t kept = 0;
    // Closes the gaps in place; kept never passes i, so no unread entry is overwritten. With
    // fixture groups 5, 8, 5, 9 and group 5 to replace, 8 and 9 move to slots 0 and 1.
    for (size_t i = 0; i < c.fixtures_.size(); ++i) {
        if (std::binary_search(sorted.begin(), sorted.end(), c.fixtureGroups_[i])) {
            c.ownerBody_->DestroyFixture(c.fixtures_[i]);
            continue;
        }
        c.fixtures_[kept] = c.fixtures_[i];
        c.fixtureGroups_[kept] = c.fixtureGroups_[i];
        ++kept;
    }
    c.fixtures_.resize(kept);
    c.fixtureGroups_.resize(kept);
    if (c.attached_) c.attached_->massDirty_ = true;
    if (pieces.pieces.empty()) return;
    Transform* t = c.transform();
    Rigidbody2D* rb = c.attached_;
    Affine2D toBody = PlaneInFrame(*t, WorldPose(rb ? *rb->transform() : *t));
    ColliderShapes only;
    // Only the pieces are taken over; other kinds of shape in the argument are not built here.
    only.pieces = pieces.pieces;
    BuiltShapes built;
    std::string error, warning;
    if (!BuildShapes(only, toBody, c.ownerBody_->GetType() == b2_dynamicBody, built, error, warning)) {
        // One bad piece drops the whole collider. The empty fixtures_ then makes the next call
        // take the full rebuild above.
        DestroyFixtures(c);
        c.Report(error);
        return;
    }
    CreateFixtures(c, built);
}

void PhysicsWorld::RebuildCollider(Collider2D& c) {
    if (!c.registered_ || !c.ownerBody_) return;
    ContactTracker::HoldScope hold(contacts_);
    DestroyFixtures(c);
    if (c.staticBody_) {
        Pose2D pose = WorldPose(*c.transform());
        // The static body moves first, because BuildFixtures expresses the shapes relative to the
        // object's present pose.
        if (IsFinite(pose.position) && IsFinite(pose.angle)) c.staticBody_->SetTransform(ToB2(pose.position), pose.angle);
    }
    BuildFixtures(c);
}

// Differs from RebuildCollider in having no hold scope and in flushing the tracker at the end. It
// also leaves a static body where it stands.
void PhysicsWorld::RemakeColliderWithExits(Collider2D& c) {
    if (!c.registered_ || !c.ownerBody_) return;
    DestroyFixtures(c);
    BuildFixtures(c);
    contacts_.FlushOutOfStep();
}

// Does the least work that brings the collider up to date: a refilter for a new layer, a new
// attachment after re-parenting, a rebuild for changed shapes, or just a move of its static body.
void PhysicsWorld::SyncCollider(Collider2D& c) {
    const int layer = c.gameObject()->layer();
    if (layer != c.syncedLayer_) {
        c.syncedLayer_ = layer;
        Refilter(c.fixtures_);
    }
    Rigidbody2D* rb = c.attached_;
    if (rb && rb->gameObject() == c.gameObject()) return;  // shapes ride on the body, which watches the scale
    Transform* t = c.transform();
    if (ChainSignature(t, nullptr) != c.chainSignature_) {
        // Re-parented: the nearest body may have changed.
        ContactTracker::HoldScope hold(contacts_);
        DetachCollider(c);
        AttachCollider(c);
        return;
    }
    const uint64_t v = t->worldVersion();
    if (rb) {
        // A changed difference means the collider moved, turned or was scaled relative to its
        // body, so the shape points no longer fit.
        if (v - rb->transform()->worldVersion() != c.syncedVersion_) RebuildCollider(c);
        return;
    }
    if (v == c.syncedVersion_ || !c.staticBody_) return;
    // The scale is part of the shape points, so a new one needs new fixtures, while a plain move
    // or turn can keep them.
    if (LossyScale2D(*t) != c.syncedScale_) {
        RebuildCollider(c);
        return;
    }
    // Stored before the pose is checked, so an unusable pose is not looked at again until the
    // transform changes.
    c.syncedVersion_ = v;
    Pose2D pose = WorldPose(*t);
    if (!IsFinite(pose.position) || !IsFinite(pose.angle)) return;
    c.staticBody_->SetTransform(ToB2(pose.position), pose.angle);
    // Statics do not wake what rests on them.
    for (b2ContactEdge* ce = c.staticBody_->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
}

// Joints -----------------------------------------------------------------------------------------------

void PhysicsWorld::AddJoint(Joint2D& j) {
    if (j.registered_) return;
    world();
    j.registered_ = true;
    joints_.Add(&j);
    // This may come to nothing if a body is not in the world yet; SyncBeforeStep then tries again.
    TryCreateJoint(j);
}

void PhysicsWorld::RemoveJoint(Joint2D& j) {
    if (!j.registered_) return;
    ReleaseJoint(j);
    j.registered_ = false;
    joints_.Remove(&j);
}

void PhysicsWorld::Orphan(Joint2D& j) {
    if (j.joint_ && world_) world_->DestroyJoint(j.joint_);
    j.joint_ = nullptr;
    if (j.registered_) joints_.Remove(&j);
    j.registered_ = false;
}

// Makes the Box2D joint once both bodies are present, and otherwise returns with joint_ still null
// so that it can be tried again. The report flag covers only the faults in how the joint is
// connected; a failure in Create is reported either way.
void PhysicsWorld::TryCreateJoint(Joint2D& j, bool report) {
    if (j.joint_ || !j.registered_) return;
    Rigidbody2D* own = j.attachedRigidbody();
    Rigidbody2D* other = j.connectedBody();
    if (!own) {
        if (report) j.Report("needs a Rigidbody2D on its own object");
        return;
    }
    if (!other) {
        // A body that was there and got destroyed (a wheel burst off) simply ends the joint.
        if (report && !j.wasConnected_) j.Report("has no connected body");
        return;
    }
    if (other == own) {
        if (report) j.Report("is connected to its own body");
        return;
    }
    if (!own->body_ || !other->body_) return;  // waits until both bodies are in the world
    // Poses and masses are brought up to date first, so that Create works from where the objects
    // are now.
    own->SyncFromTransform();
    other->SyncFromTransform();
    own->ApplyMassIfDirty();
    other->ApplyMassIfDirty();
    std::string error;
    b2Joint* made = j.Create(world(), *own->body_, *other->body_, error);
    if (!made) {
        j.Report(error);
        return;
    }
    made->GetUserData().pointer = reinterpret_cast<uintptr_t>(&j);
    j.joint_ = made;
    // From now on a missing connected body counts as a normal end of the joint and is not
    // reported.
    j.wasConnected_ = true;
    j.lastProblem_.clear();
}

// Leaves registered_ alone, which is what allows the joint to be made again later.
void PhysicsWorld::ReleaseJoint(Joint2D& j) {
    if (!j.joint_) return;
    world_->DestroyJoint(j.joint_);
    j.joint_ = nullptr;
}

}  // namespace engine
