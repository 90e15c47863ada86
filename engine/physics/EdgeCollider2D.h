#pragma once
#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

// An open polyline through `points` (local, moved by the offset), solid from both sides and smooth across
// its corners: terrain, ramps, thin walls. It has no area, so it adds no mass.
class EdgeCollider2D : public Collider2D {
public:
    static void Reflect(TypeBuilder<EdgeCollider2D>& t);

    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);

protected:
    bool CollectShapes(ColliderShapes& out, std::string& error) const override;

private:
    std::vector<Vector2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace engine
