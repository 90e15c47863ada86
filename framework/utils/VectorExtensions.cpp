/*
 * Converts between directions and angles, rotates vectors and measures distances to segments;
 * callers deal in degrees while the trigonometry runs in radians.
 */
#include "framework/utils/VectorExtensions.h"

#include <cmath>

namespace OrvandiLib::Utils::VectorExtensions {

using engine::Vector2;

float DeltaToAngle(Vector2 vec) { return std::atan2(vec.y, vec.x) * kRad2Deg; }

float AngleBetweenPoints(Vector2 vec, Vector2 other) {
    return std::atan2(other.y - vec.y, other.x - vec.x) * kRad2Deg;
}

Vector2 AngularToCartesian(Vector2 polar) {
    float a = polar.x * kDeg2Rad;
    return {polar.y * std::cos(a), polar.y * std::sin(a)};
}

float DistanceToSegment(Vector2 pt, Vector2 p1, Vector2 p2, Vector2& closest) {
    Vector2 d = p2 - p1;
    // A segment of no length would make the division below 0/0, so its start point is taken.
    if (d.x == 0.0f && d.y == 0.0f) {
        closest = p1;
    } else {
        // Position of pt's projection along the segment, 0 at p1 and 1 at p2: p1 (0,0), p2 (10,0),
        // pt (13,4) gives 1.3, so closest is p2 and the distance 5.
        float t = Vector2::Dot(pt - p1, d) / Vector2::Dot(d, d);
        if (t < 0.0f) {
            closest = p1;
        } else if (t > 1.0f) {
            closest = p2;
        } else {
            closest = p1 + d * t;
        }
    }
    return (pt - closest).magnitude();
}

float DistanceToSegment(Vector2 pt, Vector2 p1, Vector2 p2) {
    Vector2 closest;
    return DistanceToSegment(pt, p1, p2, closest);
}

Vector2 Rotate(Vector2 v, float degrees) {
    float a = degrees * kDeg2Rad;
    float c = std::cos(a);
    float s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace OrvandiLib::Utils::VectorExtensions
