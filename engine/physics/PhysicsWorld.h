#pragma once
// The 2D physics system: owns the Box2D world, keeps bodies, colliders and joints in step with their
// objects, filters pairs by layer and by ignored pairs, steps, writes poses back and hands the buffered
// contacts to the contact tracker. Components talk to it; game code uses Physics2D.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/OrderedRegistry.h"
#include "engine/runtime/EngineSystem.h"

namespace engine {

struct BuiltShapes;
class Collider2D;
struct ColliderShapes;
class Joint2D;
class Rigidbody2D;

class PhysicsWorld final : public EngineSystem, public b2ContactFilter {
public:
    static PhysicsWorld& Get();

    // Made on first use, from the "physics" section of the project settings.
    b2World& world();
    b2World* existingWorld() const { return world_.get(); }
    // world(), made afresh first when nothing is left in it.
    b2World& worldForNewBody();
    ContactTracker& contacts() { return contacts_; }

    void FixedStep(float dt) override;
    // In development runs: the debug overlay, handed to the gizmos before the cameras draw.
    void Render() override;
    void OnReset() override;
    int order() const override { return -10; }

    // Settings -------------------------------------------------------------------------------------
    Vector2 gravity();
    void SetGravity(Vector2 gravity);
    bool LayersCollide(int a, int b);
    void SetLayersCollide(int a, int b, bool collide);
    void SetPairIgnored(Collider2D& a, Collider2D& b, bool ignored);
    bool PairIgnored(const Collider2D& a, const Collider2D& b) const;
    void ForgetIgnoredPairsOf(const Collider2D& c);
    float defaultFriction();
    float defaultBounciness();

    // Membership (from the components' OnEnable / OnDisable) ---------------------------------------
    void AddBody(Rigidbody2D& body);
    void RemoveBody(Rigidbody2D& body);
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);
    // Shapes changed: made again, contacts carried over when they touch again.
    void RebuildCollider(Collider2D& collider);
    // Only the pieces of these groups changed: their fixtures are made again from `pieces`, the rest kept.
    void RebuildColliderPieces(Collider2D& collider, const std::vector<uint64_t>& groups, const ColliderShapes& pieces);
    // The trigger switch changed: solid contacts end and trigger ones begin (or the other way round).
    void RemakeColliderWithExits(Collider2D& collider);
    void AddJoint(Joint2D& joint);
    void RemoveJoint(Joint2D& joint);
    // Makes the Box2D joint once both bodies are in the world. With report, says why it cannot (the step
    // reports; the component's own calls do not, since code often adds a joint before its bodies).
    void TryCreateJoint(Joint2D& joint, bool report = false);
    void ReleaseJoint(Joint2D& joint);
    // A component freed without its teardown (process exit): drop its Box2D objects without calls.
    void Orphan(Rigidbody2D& body);
    void Orphan(Collider2D& collider);
    void Orphan(Joint2D& joint);

    void MarkWriteOrderDirty() { writeOrderDirty_ = true; }

    // Out of line: the registries reach into the components, which this header only names.
    const std::vector<Rigidbody2D*>& bodies() const;
    const std::vector<Collider2D*>& colliders() const;
    const std::vector<Joint2D*>& joints() const;

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

private:
    PhysicsWorld();
    void EnsureSettings();
    Rigidbody2D* FindBodyFor(const Collider2D& c) const;
    void AttachCollider(Collider2D& c);
    void DetachCollider(Collider2D& c);
    void BuildFixtures(Collider2D& c);
    void CreateFixtures(Collider2D& c, BuiltShapes& built);
    void DestroyFixtures(Collider2D& c);
    void SyncCollider(Collider2D& c);
    void SyncBeforeStep();
    void StopRunawayBodies();
    void WriteBack();

    std::unique_ptr<b2World> world_;
    ContactTracker contacts_;
    OrderedRegistry<Rigidbody2D> bodies_;
    OrderedRegistry<Collider2D> colliders_;
    OrderedRegistry<Joint2D> joints_;
    std::vector<Rigidbody2D*> writeOrder_;  // bodies_ sorted parents first, remade when it goes dirty
    bool writeOrderDirty_ = true;

    bool settingsRead_ = false;
    Vector2 gravity_{0.0f, -9.81f};
    int velocityIterations_ = 8;
    int positionIterations_ = 3;
    float defaultFriction_ = 0.4f;
    float defaultBounciness_ = 0.0f;
    std::array<uint32_t, 32> layerMasks_{};
    std::unordered_set<uint64_t> ignoredPairs_;
};

}  // namespace engine
