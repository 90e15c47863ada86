#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Matrix2D.h"

namespace engine {

// Debug lines in world space (physics shapes, rays, trigger areas), collected during the frame and drawn on
// top of the main camera's picture in development runs (--dev) only; elsewhere the calls cost nothing.
class Gizmos {
public:
    static bool enabled();
    static Color color();
    static void SetColor(Color color);

    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawLine(Vector3 from, Vector3 to, Color color);
    static void DrawRay(Vector3 from, Vector3 direction);
    static void DrawWireCircle(Vector3 centre, float radius, int segments = 32);
    static void DrawWireRect(Vector3 centre, Vector2 size, float degrees = 0.0f);
    static void DrawPolyline(const std::vector<Vector2>& points, bool closed);

    struct Line {
        Vector2 from, to;
        Color color;
    };
    static const std::vector<Line>& lines();
    // Render side: draws the collected lines into the current Draw2D target, then they wait for Clear.
    static void Draw(const Matrix2D& worldToPixel);
    static void Clear();
};

}  // namespace engine
