#pragma once
#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws the MeshFilter's mesh of the same object with the material's "_MainTex" (none: the vertex colours as
// a filled polygon), repeating the texture where coordinates leave 0..1.
class MeshRenderer : public Renderer {
public:
    Color color = Color::white();

    void Render(const RenderContext& context) override;
    bool WorldBounds(Vector4& bounds) const override;

    static void Reflect(TypeBuilder<MeshRenderer>& t);
};

}  // namespace engine
