#pragma once
#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

// A simple polygon through `points` (local, either winding, concave allowed), moved by the offset.
// Concave or many-cornered polygons are split into convex parts that move and collide as one.
class PolygonCollider2D : public Collider2D {
public:
    static void Reflect(TypeBuilder<PolygonCollider2D>& t);

    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);

protected:
    bool CollectShapes(ColliderShapes& out, std::string& error) const override;

private:
    std::vector<Vector2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace engine
