/*
 * Draws the curve of the SplineShape on the same object as separate straight lines, taking each
 * sampled point from local space through the world to pixels.
 */
#include "engine/spline/SplineRenderer.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Draw2D.h"
#include "engine/spline/SplineShape.h"

namespace engine {

void SplineRenderer::Render(const RenderContext& context) {
    const SplineShape* shape = gameObject()->GetComponent<SplineShape>();
    if (!shape || width <= 0.0f) return;
    const Matrix2D xf = context.worldToPixel * PlacementOf(transform()).matrix;
    // Zero or negative steps would make Sample return nothing; the upper bound limits the lines
    // per segment.
    const std::vector<Vector2> curve = shape->spline.Sample(std::clamp(stepsPerSegment, 1, 256));
    // The width is in world units: one unit across, measured through the camera.
    const float pixels = width * context.worldToPixel.ApplyVector({1.0f, 0.0f}).magnitude();
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
        // A width of 0.1 at 5 pixels per unit gives 0.5 and is drawn as 1. The object's own scale
        // moves the points but does not thicken the line.
        Draw2D::DrawLine(xf.Apply(curve[i]), xf.Apply(curve[i + 1]), std::max(1.0f, pixels), color);
    }
}

void SplineRenderer::Reflect(TypeBuilder<SplineRenderer>& t) {
    t.Base<Renderer>()
        .Field("color", &SplineRenderer::color)
        .Field("width", &SplineRenderer::width)
        .Field("stepsPerSegment", &SplineRenderer::stepsPerSegment);
}

}  // namespace engine
