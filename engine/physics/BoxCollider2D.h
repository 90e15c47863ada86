#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

// A rectangle of `size`, centred on the offset.
class BoxCollider2D : public Collider2D {
public:
    static void Reflect(TypeBuilder<BoxCollider2D>& t);

    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);

protected:
    bool CollectShapes(ColliderShapes& out, std::string& error) const override;

private:
    Vector2 size_{1.0f, 1.0f};
};

}  // namespace engine
