#pragma once
#include <cstdint>
#include <span>

#include "engine/math/Vector.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;

// One point where two colliders touch, seen from the collider receiving the call.
struct ContactPoint2D {
    Vector2 point;
    // Away from the other collider, towards this one (a ball resting on the ground reads (0, 1)).
    Vector2 normal;
    // Negative while overlapping.
    float separation = 0.0f;
    // Impulses the solver applied at this point in the last step.
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
};

// What a contact call receives. Valid during the call only: copy what you need, keep Refs, not this.
struct Collision2D {
    Collider2D* collider = nullptr;       // this side's collider (on the receiving object or below its body)
    Collider2D* otherCollider = nullptr;  // the collider touched
    Rigidbody2D* rigidbody = nullptr;     // this side's body, null for a collider without one
    Rigidbody2D* otherRigidbody = nullptr;
    GameObject* gameObject = nullptr;     // the other collider's object
    // The other body's velocity minus this body's, as they were when the contact began (missing bodies count
    // as standing still). Its length is the speed of the hit.
    Vector2 relativeVelocity;

    // Points of the contact now (none in exit calls). Worked out when first asked for: most handlers only
    // look at the objects and the speed.
    std::span<const ContactPoint2D> contacts() const;
    int contactCount() const { return static_cast<int>(contacts().size()); }
    ContactPoint2D GetContact(int index) const;

    // Where the points come from; set by the physics world.
    uint64_t pairKey = 0;

private:
    mutable bool pointsReady_ = false;
    mutable std::span<const ContactPoint2D> points_;
};

}  // namespace engine
