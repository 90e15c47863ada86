#pragma once
#include "engine/math/Color.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/render/Renderer.h"

namespace engine {

class SplineShape;

// Draws the curve of the SplineShape on the same object as a line of `width` world units. Switching this
// renderer off hides the curve and leaves the shape's data alone (layout components do that in play).
class SplineRenderer : public Renderer {
public:
    Color color = Color::white();
    float width = 0.1f;
    int stepsPerSegment = 24;

    void Render(const RenderContext& context) override;

    static void Reflect(TypeBuilder<SplineRenderer>& t);
};

}  // namespace engine
