#pragma once
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

enum class SpriteDrawMode { Simple, Sliced, Tiled };

// Draws a sprite at its object: sized by pixels per unit (or by `size` when sliced or tiled), placed by its
// pivot, tinted by `color`, mirrored by the flips.
class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vector2 size{1.0f, 1.0f};  // world units, for Sliced and Tiled

    void Render(const RenderContext& context) override;
    bool WorldBounds(Vector4& bounds) const override;
    // The sprite's rectangle in local units (xMin, yMin, xMax, yMax), before flips.
    Vector4 LocalRect() const;
    // The mirroring of flipX and flipY, applied before the placement.
    Matrix2D Flip() const;

    static void Reflect(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace engine

#include "engine/reflect/FieldCodec.h"
BRAMBLIX_ENUM_NAMES(engine::SpriteDrawMode, "Simple", "Sliced", "Tiled");
