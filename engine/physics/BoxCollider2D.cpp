/*
 * Turns an authored size and offset into one rectangle for the physics world, rebuilding whenever
 * the size is set.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/reflect/Reflect.h"

namespace engine {

void BoxCollider2D::Reflect(TypeBuilder<BoxCollider2D>& t) { t.Base<Collider2D>().Field("size", &BoxCollider2D::size_); }

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    Rebuild();
}

bool BoxCollider2D::CollectShapes(ColliderShapes& out, std::string& error) const {
    if (!Finite(size_) || !(size_.x > 0.0f) || !(size_.y > 0.0f)) {
        error = "the size must be greater than zero on both axes";
        return false;
    }
    // Size (2, 1) at offset (3, 0) gives corners (2, -0.5) to (4, 0.5), counter-clockwise from the
    // lower left.
    Vector2 h = size_ * 0.5f;
    Vector2 c = offset();
    out.polygons.push_back({c + Vector2{-h.x, -h.y}, c + Vector2{h.x, -h.y}, c + Vector2{h.x, h.y}, c + Vector2{-h.x, h.y}});
    return true;
}

}  // namespace engine
