#pragma once
#include <vector>

#include "engine/math/Vector.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {

// One control point of a curve: its position and the two handles beside it, each an offset from the point.
// The left handle shapes the segment that arrives at the point, the right one the segment that leaves it.
struct SplineControlPoint {
    Vector2 position;
    Vector2 leftTangent;
    Vector2 rightTangent;
    static void Reflect(TypeBuilder<SplineControlPoint>& t);
};

// An ordered list of control points in the owner's local space. Points i and i + 1 form segment i, a cubic
// Bézier through position(i), position(i) + rightTangent(i), position(i + 1) + leftTangent(i + 1) and
// position(i + 1); a closed curve has one more segment, from the last point back to the first.
class Spline {
public:
    std::vector<SplineControlPoint> points;
    bool isOpenEnded = true;

    int GetPointCount() const { return static_cast<int>(points.size()); }
    // Fewer than two points make no segment, whether open or closed.
    int GetSegmentCount() const;
    Vector2 GetPosition(int index) const;
    Vector2 GetLeftTangent(int index) const;
    Vector2 GetRightTangent(int index) const;
    // The four Bézier control points of a segment; false for an index outside the curve.
    bool GetSegment(int segment, Vector2& p0, Vector2& p1, Vector2& p2, Vector2& p3) const;
    // The curve as a polyline of stepsPerSegment equal steps in t per segment (drawing, gizmos).
    std::vector<Vector2> Sample(int stepsPerSegment) const;

    static void Reflect(TypeBuilder<Spline>& t);
};

}  // namespace engine
