/*
 * Hands the collider base one ring of offset corner points, refuses fewer than three points or a
 * non-finite one with an error text, and rebuilds when the points are replaced.
 */
#include "engine/physics/PolygonCollider2D.h"

#include "engine/reflect/Reflect.h"

namespace engine {

void PolygonCollider2D::Reflect(TypeBuilder<PolygonCollider2D>& t) {
    t.Base<Collider2D>().Field("points", &PolygonCollider2D::points_);
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    Rebuild();
}

bool PolygonCollider2D::CollectShapes(ColliderShapes& out, std::string& error) const {
    if (points_.size() < 3) {
        error = "a polygon needs at least three points";
        return false;
    }
    std::vector<Vector2> ring;
    ring.reserve(points_.size());
    // Points are gathered in a local ring first, so a refusal halfway leaves out untouched.
    for (Vector2 p : points_) {
        if (!Finite(p)) {
            error = "a point is not a number";
            return false;
        }
        ring.push_back(p + offset());
    }
    out.polygons.push_back(std::move(ring));
    return true;
}

}  // namespace engine
