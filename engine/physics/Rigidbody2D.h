#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/ReflectFwd.h"

class b2Body;

namespace engine {

class Collider2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };
enum class CollisionDetectionMode2D { Discrete, Continuous };

// A body of the 2D simulation. Colliders on its object and below it (down to the next body) give it its
// shape. Angles are degrees, angular velocities degrees per second, counter-clockwise positive.
//
// The body and its transform stay in step both ways: moving, turning or re-parenting the object moves the
// body before the next step (keeping its velocity), and after every step the body writes its pose to the
// object. Switching `simulated` off takes the body and its colliders out of the simulation with their state
// kept; switching it on brings them back as they were.
class Rigidbody2D : public Behaviour {
public:
    static void Reflect(TypeBuilder<Rigidbody2D>& t);
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    // With auto mass the colliders' density and area make the mass; otherwise `mass` is used as set and
    // the colliders only give the centre and the spread of it. A body with nothing that has area (no
    // colliders, only edges) weighs `mass` either way.
    bool useAutoMass() const { return useAutoMass_; }
    void SetUseAutoMass(bool autoMass);
    float mass() const;
    void SetMass(float mass);
    // About the centre of mass, kg m².
    float inertia() const;
    Vector2 worldCenterOfMass() const;

    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    CollisionDetectionMode2D collisionDetectionMode() const { return collisionDetection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    // Used by the colliders of this body that have no material of their own.
    const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

    // The body's pose. Setting it moves the object too, at once.
    Vector2 position() const;
    void SetPosition(Vector2 position);
    float rotation() const;  // degrees, not wrapped: two turns read 720
    void SetRotation(float degrees);

    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    Vector2 GetPointVelocity(Vector2 worldPoint) const;

    // Force: acts through the next physics step, then is cleared. Impulse: changes the velocity at once.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    // At a world point: also turns the body when the point is off its centre of mass.
    void AddForceAtPosition(Vector2 force, Vector2 position, ForceMode2D mode = ForceMode2D::Force);

    bool IsAwake() const;
    void WakeUp();
    void Sleep();
    // True while the body takes part in the simulation (enabled, active and simulated).
    bool IsSimulating() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider2D;
    friend class Joint2D;
    template <class>
    friend class OrderedRegistry;

    std::string Describe() const;
    bool CheckFinite(float value, const char* what) const;
    bool CheckFinite(Vector2 value, const char* what) const;
    // Authored values the solver cannot take (negative drag, zero mass) are reported and replaced.
    void ValidateAuthored();
    void ApplyMassIfDirty();
    // Teleports the body when the object moved since the body last knew its pose.
    void SyncFromTransform();

    // Authored.
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    bool simulated_ = true;
    bool useAutoMass_ = false;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1.0f;
    bool freezeRotation_ = false;
    CollisionDetectionMode2D collisionDetection_ = CollisionDetectionMode2D::Discrete;
    std::shared_ptr<PhysicsMaterial2D> sharedMaterial_;
    // Kept while the body is out of the world so that it comes back moving as it left.
    Vector2 velocity_;
    float angularVelocity_ = 0.0f;

    // Live state, owned by the physics world.
    b2Body* body_ = nullptr;
    std::size_t registrySlot_ = ~std::size_t{0};  // the body's place in the physics world's list
    std::vector<Collider2D*> colliders_;
    bool massDirty_ = true;
    uint64_t syncedVersion_ = 0;
    uint64_t chainSignature_ = 0;
    int depth_ = 0;
    float syncedZ_ = 0.0f;
    Vector2 syncedScale_{1.0f, 1.0f};
    bool wroteAwake_ = false;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::RigidbodyType2D, "Dynamic", "Kinematic", "Static");
BRAMBLIX_ENUM_NAMES(engine::ForceMode2D, "Force", "Impulse");
BRAMBLIX_ENUM_NAMES(engine::CollisionDetectionMode2D, "Discrete", "Continuous");
