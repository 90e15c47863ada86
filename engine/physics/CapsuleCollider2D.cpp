/*
 * Builds a capsule from two end circles and a rectangle between them, or from a single circle when
 * the middle would be negligible. Setting the size or direction rebuilds the shapes.
 */
#include "engine/physics/CapsuleCollider2D.h"

#include "engine/reflect/Reflect.h"

namespace engine {

void CapsuleCollider2D::Reflect(TypeBuilder<CapsuleCollider2D>& t) {
    t.Base<Collider2D>().Field("size", &CapsuleCollider2D::size_).Field("direction", &CapsuleCollider2D::direction_);
}

void CapsuleCollider2D::SetSize(Vector2 size) {
    size_ = size;
    Rebuild();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
    direction_ = direction;
    Rebuild();
}

bool CapsuleCollider2D::CollectShapes(ColliderShapes& out, std::string& error) const {
    if (!Finite(size_) || !(size_.x > 0.0f) || !(size_.y > 0.0f)) {
        error = "the size must be greater than zero on both axes";
        return false;
    }
    const bool vertical = direction_ == CapsuleDirection2D::Vertical;
    const float across = vertical ? size_.x : size_.y;
    const float along = vertical ? size_.y : size_.x;
    const float radius = across * 0.5f;
    const float straight = along - across;  // length between the two end centres
    const Vector2 c = offset();
    // With across 0.5 the limit is 0.005. Stopping here keeps a sliver of a polygon, or one of no
    // length, from reaching the solver.
    if (straight <= across * 0.01f) {  // too short to need a middle part
        out.circles.push_back({c, radius});
        return true;
    }
    const Vector2 axis = vertical ? Vector2{0.0f, 1.0f} : Vector2{1.0f, 0.0f};
    const Vector2 side = vertical ? Vector2{1.0f, 0.0f} : Vector2{0.0f, 1.0f};
    const Vector2 a = axis * (straight * 0.5f);
    const Vector2 s = side * radius;
    out.circles.push_back({c + a, radius});
    out.circles.push_back({c - a, radius});
    // The rectangle ends at the circle centres, so the circles alone form the round ends. The
    // default size (0.5, 1) gives radius 0.25, centres 0.25 above and below the offset, and a 0.5
    // by 0.5 middle.
    out.polygons.push_back({c - a - s, c - a + s, c + a + s, c + a - s});
    return true;
}

}  // namespace engine
