/*
 * Measures cubic Bézier segments by summing short chords, and finds points by walking such chords
 * until a wanted length is reached. GetPointAtSpline ties the two together: segment lengths pick
 * the segment, and GetPointAtBezier walks the remainder inside it. Because chords cut corners, a
 * curved segment can measure slightly short, and the coarser walk can end before the measured
 * length. No state is kept between calls.
 */
#include "game/world/SplineExtension.h"

#include <algorithm>

using engine::Spline;
using engine::Vector2;

namespace {
constexpr int kMeasureSteps = 100;
constexpr int kWalkSteps = 50;
}  // namespace

Vector2 SplineExtension::CubicBezier(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

float SplineExtension::GetSplineSegmentDistance(const Spline& spline, int segment, int precision) {
    Vector2 p0, p1, p2, p3;
    if (precision < 1 || !spline.GetSegment(segment, p0, p1, p2, p3)) return 0.0f;
    const float n = static_cast<float>(precision);
    float length = 0.0f;
    Vector2 a = p0;
    for (int k = 0; k < precision; ++k) {
        const Vector2 b = CubicBezier(p0, p1, p2, p3, static_cast<float>(k + 1) / n);
        length += Vector2::Distance(a, b);
        a = b;
    }
    return length;
}

float SplineExtension::GetSplineTotalDistance(const Spline& spline) {
    float total = 0.0f;
    for (int i = 0; i < spline.GetSegmentCount(); ++i) total += GetSplineSegmentDistance(spline, i, kMeasureSteps);
    return total;
}

float SplineExtension::GetSplineDistanceUpToSegment(const Spline& spline, int segment) {
    float total = 0.0f;
    // A segment index past the end measures the whole spline; 0 or less gives 0.
    const int last = std::min(segment, spline.GetSegmentCount());
    for (int i = 0; i < last; ++i) total += GetSplineSegmentDistance(spline, i, kMeasureSteps);
    return total;
}

Vector2 SplineExtension::GetPointAtBezier(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float progress,
                                          int precision) {
    if (precision < 1) return progress > 0.0f ? p3 : p0;
    const float n = static_cast<float>(precision);
    float sum = 0.0f;
    // k runs to n: the last step, from t = 1 to a clamped t = 1, has no length and changes nothing.
    for (int k = 0; k <= precision; ++k) {
        const Vector2 a = CubicBezier(p0, p1, p2, p3, static_cast<float>(k) / n);
        const Vector2 b = CubicBezier(p0, p1, p2, p3, static_cast<float>(k + 1) / n);
        const float step = Vector2::Distance(a, b);
        sum += step;
        if (sum > progress) {
            // sum - step is the length before this chord: for progress 5 and chords of 3, the
            // second chord starts at 3 and f is 2/3. With progress at least 0, sum can pass it
            // only on a chord longer than zero, so the divisor is not 0.
            const float f = std::clamp((progress - (sum - step)) / step, 0.0f, 1.0f);
            return a + (b - a) * f;
        }
    }
    // Past the end of this walk (the segment was measured with more steps, or the curve ends here): the
    // nearest point the walk knows is the segment's end, not its start.
    return p3;
}

Vector2 SplineExtension::GetPointAtSpline(const Spline& spline, float progress) {
    if (spline.GetPointCount() == 0) return {};
    if (progress == 0.0f || spline.GetSegmentCount() == 0) return spline.GetPosition(0);
    progress = std::clamp(progress, 0.0f, GetSplineTotalDistance(spline));
    const int segments = spline.GetSegmentCount();
    float sum = 0.0f;
    int chosen = 0;
    float chosenLength = 0.0f;
    for (int i = 0; i < segments; ++i) {
        chosenLength = GetSplineSegmentDistance(spline, i, kMeasureSteps);
        sum += chosenLength;
        chosen = i;
        // Strictly greater, so a distance exactly at an inner joint moves on to the next segment,
        // while the full length runs the loop out and leaves the last segment chosen.
        if (sum > progress) break;
    }
    Vector2 p0, p1, p2, p3;
    spline.GetSegment(chosen, p0, p1, p2, p3);
    // Segment lengths 4 and 6 with progress 7 stop at segment 1 with sum 10, leaving 7 - (10 - 6)
    // = 3 to walk.
    return GetPointAtBezier(p0, p1, p2, p3, progress - (sum - chosenLength), kWalkSteps);
}
