#pragma once
#include "engine/physics/Collider2D.h"
#include "engine/reflect/FieldCodec.h"

namespace engine {

enum class CapsuleDirection2D { Vertical, Horizontal };

// A rectangle with round ends fitting `size`: the ends are half circles across the shorter side, placed
// along `direction`. A capsule as wide as it is long is a circle.
class CapsuleCollider2D : public Collider2D {
public:
    static void Reflect(TypeBuilder<CapsuleCollider2D>& t);

    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    CapsuleDirection2D direction() const { return direction_; }
    void SetDirection(CapsuleDirection2D direction);

protected:
    bool CollectShapes(ColliderShapes& out, std::string& error) const override;

private:
    Vector2 size_{0.5f, 1.0f};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::CapsuleDirection2D, "Vertical", "Horizontal");
