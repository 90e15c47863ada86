#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

// A circle of `radius` around the offset; under a stretched object it takes the larger scale.
class CircleCollider2D : public Collider2D {
public:
    static void Reflect(TypeBuilder<CircleCollider2D>& t);

    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    bool CollectShapes(ColliderShapes& out, std::string& error) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
