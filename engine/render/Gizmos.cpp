/*
 * Collects coloured line segments in one shared list and later draws them through Draw2D. Circles,
 * rectangles, rays and polylines all end in the DrawLine that takes a colour, which drops z and
 * stores nothing while gizmos are disabled. Draw leaves the list as it is, so without a Clear
 * between frames the lines pile up.
 */
#include "engine/render/Gizmos.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/render/Draw2D.h"

namespace engine {
namespace {
struct GizmoState {
    Color color = Color::white();
    std::vector<Gizmos::Line> lines;
};
GizmoState& G() {
    static GizmoState state;
    return state;
}
}  // namespace

bool Gizmos::enabled() { return Application::isDebugBuild(); }
Color Gizmos::color() { return G().color; }
void Gizmos::SetColor(Color c) { G().color = c; }

void Gizmos::DrawLine(Vector3 from, Vector3 to) { DrawLine(from, to, G().color); }

void Gizmos::DrawLine(Vector3 from, Vector3 to, Color c) {
    if (!enabled()) return;
    // The colour is stored with the line, so a later SetColor leaves lines already collected
    // unchanged.
    G().lines.push_back({{from.x, from.y}, {to.x, to.y}, c});
}

void Gizmos::DrawRay(Vector3 from, Vector3 direction) { DrawLine(from, from + direction); }

void Gizmos::DrawWireCircle(Vector3 centre, float radius, int segments) {
    if (!enabled()) return;
    segments = std::max(3, segments);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        // This is the next segment's a0, so neighbouring segments meet: with 4 segments the ends
        // fall at 90, 180, 270 and 360 degrees.
        float a1 = 2.0f * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        DrawLine(centre + Vector3{std::cos(a0) * radius, std::sin(a0) * radius, 0},
                 centre + Vector3{std::cos(a1) * radius, std::sin(a1) * radius, 0});
    }
}

void Gizmos::DrawWireRect(Vector3 centre, Vector2 size, float degrees) {
    if (!enabled()) return;
    Matrix2D m = Matrix2D::TRS({centre.x, centre.y}, degrees, {1, 1});
    Vector2 h = size * 0.5f;
    std::vector<Vector2> c{m.Apply({-h.x, -h.y}), m.Apply({h.x, -h.y}), m.Apply({h.x, h.y}), m.Apply({-h.x, h.y})};
    DrawPolyline(c, true);
}

void Gizmos::DrawPolyline(const std::vector<Vector2>& points, bool closed) {
    if (!enabled() || points.size() < 2) return;
    for (size_t i = 0; i + 1 < points.size(); ++i) DrawLine(points[i], points[i + 1]);
    // With two points the closing line would only repeat the first one backwards.
    if (closed && points.size() > 2) DrawLine(points.back(), points.front());
}

const std::vector<Gizmos::Line>& Gizmos::lines() { return G().lines; }

void Gizmos::Draw(const Matrix2D& worldToPixel) {
    for (const Line& l : G().lines) {
        // The width is applied after the transform, so zooming does not thicken the lines.
        Draw2D::DrawLine(worldToPixel.Apply(l.from), worldToPixel.Apply(l.to), 2.0f, l.color);
    }
}

void Gizmos::Clear() { G().lines.clear(); }

}  // namespace engine
