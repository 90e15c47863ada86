/*
 * Hands a polyline of local points to the collider as a chain shape, and rebuilds when the points
 * are replaced.
 */
#include "engine/physics/EdgeCollider2D.h"

#include "engine/reflect/Reflect.h"

namespace engine {

void EdgeCollider2D::Reflect(TypeBuilder<EdgeCollider2D>& t) {
    t.Base<Collider2D>().Field("points", &EdgeCollider2D::points_);
}

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    // Stored unchecked: CollectShapes tests the count and the values, which also covers points set
    // through reflection.
    points_ = std::move(points);
    Rebuild();
}

bool EdgeCollider2D::CollectShapes(ColliderShapes& out, std::string& error) const {
    if (points_.size() < 2) {
        error = "an edge needs at least two points";
        return false;
    }
    out.chain.reserve(points_.size());
    for (Vector2 p : points_) {
        if (!Finite(p)) {
            error = "a point is not a number";
            return false;
        }
        out.chain.push_back(p + offset());
    }
    return true;
}

}  // namespace engine
