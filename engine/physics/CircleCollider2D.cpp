/*
 * Supplies the physics world with one circle around the offset and rebuilds it when the radius is
 * set.
 */
#include "engine/physics/CircleCollider2D.h"

#include <cmath>

#include "engine/reflect/Reflect.h"

namespace engine {

void CircleCollider2D::Reflect(TypeBuilder<CircleCollider2D>& t) {
    t.Base<Collider2D>().Field("radius", &CircleCollider2D::radius_);
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    Rebuild();
}

bool CircleCollider2D::CollectShapes(ColliderShapes& out, std::string& error) const {
    // An infinite radius would pass the comparison alone, so finiteness is tested too.
    if (!std::isfinite(radius_) || !(radius_ > 0.0f)) {
        error = "the radius must be greater than zero";
        return false;
    }
    out.circles.push_back({offset(), radius_});
    return true;
}

}  // namespace engine
