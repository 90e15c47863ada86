/*
 * Draws the curve, its handles and a marker at each control point as gizmos, converting local
 * points to world space first.
 */
#include "engine/spline/SplineShape.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Renderer.h"

namespace engine {

void SplineShape::LateUpdate() {
    // A single point passes: it has no curve to sample, but its handles and marker are still
    // drawn.
    if (!Gizmos::enabled() || spline.GetPointCount() == 0) return;
    const Matrix2D toWorld = PlacementOf(transform()).matrix;
    std::vector<Vector2> curve = spline.Sample(16);
    // Changes only the sampled copy; the spline keeps its local coordinates.
    for (Vector2& p : curve) p = toWorld.Apply(p);
    Gizmos::SetColor(Color(0.2f, 0.9f, 1.0f));
    Gizmos::DrawPolyline(curve, false);
    const Color handle(1.0f, 0.8f, 0.2f);
    for (const SplineControlPoint& cp : spline.points) {
        const Vector2 at = toWorld.Apply(cp.position);
        Gizmos::DrawLine(at, toWorld.Apply(cp.position + cp.leftTangent), handle);
        Gizmos::DrawLine(at, toWorld.Apply(cp.position + cp.rightTangent), handle);
        Gizmos::DrawWireRect(at, {0.25f, 0.25f}, 45.0f);
    }
}

void SplineShape::Reflect(TypeBuilder<SplineShape>& t) { t.Field("spline", &SplineShape::spline); }

}  // namespace engine
