#pragma once
#include "engine/math/Vector.h"
#include "engine/spline/Spline.h"

// Curve measurements for laying things out along a spline: lengths of its cubic Bézier segments and the
// point at a distance along the whole curve, both found by walking polylines of fixed step counts. Every
// query walks the curve again; this is meant for edit-time layout, not for per-frame play code.
class SplineExtension {
public:
    // (1 − t)³ p0 + 3 (1 − t)² t p1 + 3 (1 − t) t² p2 + t³ p3, with t clamped to [0, 1] first.
    static engine::Vector2 CubicBezier(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3,
                                       float t);
    // Length of one segment as a polyline of `precision` equal steps in t; 0 for a precision below 1 or a
    // segment the spline does not have.
    static float GetSplineSegmentDistance(const engine::Spline& spline, int segment, int precision);
    // Every segment measured with 100 steps; 0 for fewer than two points.
    static float GetSplineTotalDistance(const engine::Spline& spline);
    // Segments 0 to segment − 1, 100 steps each.
    static float GetSplineDistanceUpToSegment(const engine::Spline& spline, int segment);
    // The point at arc length `progress` along one segment, walking `precision` steps. A distance past the
    // end of the walk answers the segment's end point p3.
    static engine::Vector2 GetPointAtBezier(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2,
                                            engine::Vector2 p3, float progress, int precision);
    // The point at arc length `progress` along the whole spline, in the spline's local space: segments are
    // measured with 100 steps and the chosen one is walked with 50, so a point near a segment's end can lie
    // a hair short of it. Distance 0 answers point 0 exactly; a spline without segments answers point 0 (or
    // the origin when it has no points).
    static engine::Vector2 GetPointAtSpline(const engine::Spline& spline, float progress);
};
