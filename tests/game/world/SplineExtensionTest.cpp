/*
 * Checks the measuring of cubic Bezier splines and the finding of a point at a given distance
 * along them. The shapes used have lengths known in advance: straight lines, a quarter circle and
 * a 3-4-5 triangle. Lengths come from summing short chords, so results are compared within
 * tolerances, while end points, clamped values and degenerate inputs are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/SplineExtension.h"

using engine::Spline;
using engine::SplineControlPoint;
using engine::Vector2;

namespace {

// Both handles are zero, so the inner control points coincide with the ends and the curve is a
// straight line with uneven speed in t.
Spline Straight(float length) {
    Spline s;
    s.points = {SplineControlPoint{{0, 0}, {}, {}}, SplineControlPoint{{length, 0}, {}, {}}};
    return s;
}

// A unit quarter circle from (1, 0) to (0, 1) with the usual handle length 4/3 (√2 − 1).
constexpr float kHandle = 0.5522847f;
// Handles are offsets from their own point: the inner control points are (1, 0.552) and (0.552,
// 1), which makes the curve leave and arrive along the circle's tangents.
Spline Quarter() {
    Spline s;
    s.points = {SplineControlPoint{{1, 0}, {}, {0, kHandle}}, SplineControlPoint{{0, 1}, {kHandle, 0}, {}}};
    return s;
}

TEST(SplineExtensionTest, BezierClampsItsParameter) {
    const Vector2 p0{1, 2}, p1{3, 7}, p2{-4, 5}, p3{9, -1};
    EXPECT_EQ(SplineExtension::CubicBezier(p0, p1, p2, p3, -1.0f), p0);
    EXPECT_EQ(SplineExtension::CubicBezier(p0, p1, p2, p3, 2.0f), p3);
    // Halfway: (p0 + 3 p1 + 3 p2 + p3) / 8.
    const Vector2 mid = SplineExtension::CubicBezier(p0, p1, p2, p3, 0.5f);
    // With these points the middle is (7/8, 37/8), that is (0.875, 4.625).
    EXPECT_NEAR(mid.x, (1 + 9 - 12 + 9) / 8.0f, 1e-6f);
    EXPECT_NEAR(mid.y, (2 + 21 + 15 - 1) / 8.0f, 1e-6f);
}

TEST(SplineExtensionTest, StraightSegmentMeasuresItsLengthAndPlacesPointsAlongIt) {
    const Spline s = Straight(10.0f);
    EXPECT_NEAR(SplineExtension::GetSplineTotalDistance(s), 10.0f, 1e-4f);
    // Zero handles bunch the parameter towards the ends; the walk is by length, not by t.
    for (float d : {1.0f, 3.0f, 6.0f, 9.5f}) {
        const Vector2 p = SplineExtension::GetPointAtSpline(s, d);
        EXPECT_NEAR(p.x, d, 2e-3f) << d;
        EXPECT_FLOAT_EQ(p.y, 0.0f);
    }
}

TEST(SplineExtensionTest, QuarterCircleMeasuresCloseToItsArc) {
    const Spline s = Quarter();
    const float arc = 3.14159265f / 2.0f;
    // The tolerance covers two small errors: the cubic is not quite a circle, and chords are
    // slightly shorter than the curve they span.
    EXPECT_NEAR(SplineExtension::GetSplineTotalDistance(s), arc, 1e-3f);
    const Vector2 half = SplineExtension::GetPointAtSpline(s, arc / 2.0f);
    // Half the arc is 45 degrees, where both coordinates equal √0.5, about 0.707.
    EXPECT_NEAR(half.x, std::sqrt(0.5f), 2e-3f);
    EXPECT_NEAR(half.y, std::sqrt(0.5f), 2e-3f);
    const Vector2 third = SplineExtension::GetPointAtSpline(s, arc / 3.0f);  // 30 degrees along
    EXPECT_NEAR(third.x, std::sqrt(3.0f) / 2.0f, 3e-3f);
    EXPECT_NEAR(third.y, 0.5f, 3e-3f);
}

TEST(SplineExtensionTest, FewerStepsMeasureShorterAndTheEndFallsPastTheWalk) {
    const Spline s = Quarter();
    const float fine = SplineExtension::GetSplineSegmentDistance(s, 0, 100);
    const float coarse = SplineExtension::GetSplineSegmentDistance(s, 0, 50);
    // A polyline under a convex arc grows with its step count.
    EXPECT_LT(coarse, fine);
    // The chord shortfall falls with the square of the step count: about 6.5e-5 at 50 steps and
    // 1.6e-5 at 100, so the gap of about 5e-5 stays under 1e-4.
    EXPECT_GT(coarse, fine - 1e-4f);
    // The whole length by measure lies beyond the 50-step walk: the answer is the segment's end, not its start.
    const Vector2 end = SplineExtension::GetPointAtSpline(s, fine);
    EXPECT_NEAR(end.x, 0.0f, 1e-5f);
    EXPECT_NEAR(end.y, 1.0f, 1e-5f);
    EXPECT_EQ(SplineExtension::GetPointAtSpline(s, fine * 10.0f), end);
}

TEST(SplineExtensionTest, DistanceZeroIsPointZeroExactly) {
    Spline s = Quarter();
    // The sum is a rounded float, so sending the point through the curve arithmetic could alter
    // its last bits; the exact comparison would notice.
    s.points[0].position = {0.1f + 0.2f, 7.0f};
    EXPECT_EQ(SplineExtension::GetPointAtSpline(s, 0.0f), s.points[0].position);
}

TEST(SplineExtensionTest, MultiSegmentAndClosedCurvesSumTheirSegments) {
    Spline s;
    s.points = {SplineControlPoint{{0, 0}, {}, {}}, SplineControlPoint{{3, 0}, {}, {}},
                SplineControlPoint{{3, 4}, {}, {}}};
    EXPECT_NEAR(SplineExtension::GetSplineTotalDistance(s), 7.0f, 1e-4f);
    EXPECT_NEAR(SplineExtension::GetSplineDistanceUpToSegment(s, 1), 3.0f, 1e-4f);
    // Distance 5 uses up the first segment's 3 and goes 2 into the second, which rises from (3,
    // 0), giving (3, 2).
    const Vector2 onSecond = SplineExtension::GetPointAtSpline(s, 5.0f);
    EXPECT_NEAR(onSecond.x, 3.0f, 1e-3f);
    EXPECT_NEAR(onSecond.y, 2.0f, 2e-3f);
    s.isOpenEnded = false;  // back along the hypotenuse
    // Closing the curve adds the segment from (3, 4) back to (0, 0), of length 5: 3 + 4 + 5 = 12.
    EXPECT_NEAR(SplineExtension::GetSplineTotalDistance(s), 12.0f, 1e-4f);
}

TEST(SplineExtensionTest, DegenerateInputsMeasureNothing) {
    Spline one;
    one.points = {SplineControlPoint{{2, 3}, {}, {}}};
    EXPECT_EQ(SplineExtension::GetSplineTotalDistance(one), 0.0f);
    // A lone point is the answer whatever the distance, and an empty spline gives the origin.
    EXPECT_EQ(SplineExtension::GetPointAtSpline(one, 4.0f), (Vector2{2, 3}));
    EXPECT_EQ(SplineExtension::GetPointAtSpline(Spline{}, 4.0f), (Vector2{0, 0}));
    const Spline s = Straight(10.0f);
    EXPECT_EQ(SplineExtension::GetSplineSegmentDistance(s, 0, -5), 0.0f);
    EXPECT_EQ(SplineExtension::GetSplineSegmentDistance(s, 0, 0), 0.0f);
    // Two points on an open curve make one segment, index 0, so index 3 is out of range and
    // measures 0.
    EXPECT_EQ(SplineExtension::GetSplineSegmentDistance(s, 3, 100), 0.0f);
}

}  // namespace
