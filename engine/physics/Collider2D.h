#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/reflect/ReflectFwd.h"

class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;

// Base of the 2D colliders. A collider belongs to the nearest enabled Rigidbody2D on its object or above
// it; without one it stands still in the world. Shapes follow the object's scale. A trigger detects what
// enters it (OnTriggerEnter2D/Stay2D/Exit2D) without pushing; a solid collider sends OnCollisionEnter2D/
// Stay2D/Exit2D. Both go to the behaviours of the collider's object and, when it differs, of its body's.
//
// Shapes that cannot be simulated (no area, coincident points, not-a-number values) are refused with a
// message naming the object, and the collider stays out of the simulation until they are fixed.
class Collider2D : public Behaviour {
public:
    static void Reflect(TypeBuilder<Collider2D>& t);
    ~Collider2D() override;

    Rigidbody2D* attachedRigidbody() const { return attached_; }

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    // Mass per square metre, used when the body takes its mass from its colliders.
    float density() const { return density_; }
    void SetDensity(float density);
    const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);
    // What the collider uses: its own material, else its body's, else the project default.
    float friction() const;
    float bounciness() const;

    bool OverlapPoint(Vector2 worldPoint) const;
    bool IsTouching(const Collider2D* other) const;
    // Solver shapes in use: 0 while refused or out of the simulation; polygons may take several.
    int shapeCount() const { return static_cast<int>(fixtures_.size()); }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The collider's pieces in its own plane, offset applied. False with a reason when the authored values
    // cannot make a shape.
    virtual bool CollectShapes(ColliderShapes& out, std::string& error) const = 0;
    // After a change of an authored value that shapes depend on.
    void Rebuild();
    // After a change of some pieces only: the fixtures of `groups` are made again from `pieces` (which holds
    // the new pieces of those groups, nothing else) and every other fixture stays as it is.
    void RebuildPieces(const std::vector<uint64_t>& groups, const ColliderShapes& pieces);
    static bool Finite(Vector2 v);

private:
    friend class PhysicsWorld;
    friend class ContactTracker;
    friend class Rigidbody2D;
    template <class>
    friend class OrderedRegistry;

    std::string Describe() const;
    // Logs a refusal (or, with warningOnly, a repair) once per distinct problem.
    void Report(const std::string& problem, bool warningOnly = false);

    Vector2 offset_;
    bool isTrigger_ = false;
    float density_ = 1.0f;
    std::shared_ptr<PhysicsMaterial2D> sharedMaterial_;

    // Live state, owned by the physics world.
    bool registered_ = false;
    std::size_t registrySlot_ = ~std::size_t{0};  // the collider's place in the physics world's list
    Rigidbody2D* attached_ = nullptr;
    b2Body* ownerBody_ = nullptr;   // the Box2D body holding the fixtures
    b2Body* staticBody_ = nullptr;  // its own, when no Rigidbody2D is above it
    static constexpr uint64_t kNoGroup = ~0ull;
    std::vector<b2Fixture*> fixtures_;
    std::vector<uint64_t> fixtureGroups_;  // each fixture's piece group, kNoGroup for the rest
    std::vector<uint64_t> pairKeys_;       // the contact tracker's pairs this collider is in
    int syncedLayer_ = 0;
    uint64_t syncedVersion_ = 0;   // own transform (standing alone) or relative to the body's
    uint64_t chainSignature_ = 0;
    Vector2 syncedScale_{1.0f, 1.0f};
    std::string lastProblem_;
};

}  // namespace engine
