/*
 * Evaluates a chain of cubic Bézier segments. GetSegment turns two neighbouring points and their
 * handle offsets into four absolute control points, and Sample evaluates these for each segment in
 * turn to build a polyline.
 */
#include "engine/spline/Spline.h"

#include "engine/reflect/Reflect.h"

namespace engine {

void SplineControlPoint::Reflect(TypeBuilder<SplineControlPoint>& t) {
    t.Field("position", &SplineControlPoint::position)
        .Field("leftTangent", &SplineControlPoint::leftTangent)
        .Field("rightTangent", &SplineControlPoint::rightTangent);
}

void Spline::Reflect(TypeBuilder<Spline>& t) {
    t.Field("points", &Spline::points).Field("isOpenEnded", &Spline::isOpenEnded);
}

int Spline::GetSegmentCount() const {
    const int n = GetPointCount();
    if (n < 2) return 0;
    return isOpenEnded ? n - 1 : n;
}

// A bad index throws std::out_of_range, a negative one too, since the cast makes it huge.
Vector2 Spline::GetPosition(int index) const { return points.at(static_cast<size_t>(index)).position; }
Vector2 Spline::GetLeftTangent(int index) const { return points.at(static_cast<size_t>(index)).leftTangent; }
Vector2 Spline::GetRightTangent(int index) const { return points.at(static_cast<size_t>(index)).rightTangent; }

bool Spline::GetSegment(int segment, Vector2& p0, Vector2& p1, Vector2& p2, Vector2& p3) const {
    if (segment < 0 || segment >= GetSegmentCount()) return false;
    const auto& a = points[static_cast<size_t>(segment)];
    // The modulo matters for the closing segment: with 4 points, segment 3 runs from point 3 to
    // point 0.
    const auto& b = points[static_cast<size_t>((segment + 1) % GetPointCount())];
    p0 = a.position;
    p1 = a.position + a.rightTangent;
    p2 = b.position + b.leftTangent;
    p3 = b.position;
    return true;
}

std::vector<Vector2> Spline::Sample(int stepsPerSegment) const {
    std::vector<Vector2> out;
    const int segments = GetSegmentCount();
    if (segments == 0 || stepsPerSegment < 1) return out;
    // 3 segments of 16 steps give 49 points: 16 each plus the first.
    out.reserve(static_cast<size_t>(segments * stepsPerSegment + 1));
    for (int s = 0; s < segments; ++s) {
        Vector2 p0, p1, p2, p3;
        GetSegment(s, p0, p1, p2, p3);
        // Each segment starts where the previous one ended, so only the very first point is its own.
        for (int k = s == 0 ? 0 : 1; k <= stepsPerSegment; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(stepsPerSegment);
            const float u = 1.0f - t;
            // At t = 0 this is p0 and at t = 1 it is p3, so neighbouring segments meet at the
            // control points.
            out.push_back(p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t));
        }
    }
    return out;
}

}  // namespace engine
