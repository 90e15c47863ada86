#pragma once
#include "engine/math/Vector.h"
#include "engine/object/Ref.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

// The first collider a ray met. Converts to false when the ray hit nothing.
struct RaycastHit2D {
    Ref<Collider2D> collider;
    Ref<Rigidbody2D> rigidbody;  // the collider's body, null for a collider without one
    Vector2 point;
    // The surface normal at the point; against the ray when the ray started inside the collider.
    Vector2 normal;
    float distance = 0.0f;
    // Of the ray's length; 0 for a ray that started inside.
    float fraction = 0.0f;

    explicit operator bool() const { return static_cast<bool>(collider); }
};

}  // namespace engine
