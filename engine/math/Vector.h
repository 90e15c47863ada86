/*
 * Defines the small value types for positions, directions and grid pairs, with arithmetic,
 * interpolation, angles and stream output. Operators return new values, apart from the compound
 * assignments, which change the left operand in place. Vector2 and Vector3 convert into each other
 * implicitly, so 2D and 3D code can be mixed without casts, at the price of losing z on the way
 * down. Interpolation and angle functions take their clamping and unit conversion from Mathf.
 * Equality compares the components exactly, with no tolerance.
 */
#pragma once
#include <cmath>
#include <ostream>

#include "engine/math/Mathf.h"

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const {
        float m = magnitude();
        // Vectors of length 1e-5 or less come back as zero instead of being divided by a tiny
        // number, so callers can't assume that the result has length 1.
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        // Clamping means that the result stays between the end points: t = 1.5 gives b, not a
        // point beyond it.
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Unsigned angle in degrees between two directions.
    static float Angle(Vector2 a, Vector2 b) {
        // The square root of the product of the squared lengths equals the product of the lengths,
        // with one root instead of two. A zero vector has no direction, so the next line answers 0
        // before the division.
        float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        if (d < 1e-15f) return 0.0f;
        // Rounding can push the cosine of nearly parallel vectors slightly past 1, where acos
        // would return NaN; the clamp prevents that.
        return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    static float SignedAngle(Vector2 a, Vector2 b) {
        // The sign comes from the z component of the cross product, positive when b lies
        // counter-clockwise from a: (1, 0) to (0, 1) gives 1 and so +90 degrees. Sign treats 0 as
        // positive, so exactly opposite vectors give +180.
        float s = Mathf::Sign(a.x * b.y - a.y * b.x);
        return Angle(a, b) * s;
    }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2& o) const = default;
};
constexpr Vector2 operator*(float s, Vector2 v) { return {v.x * s, v.y * s}; }

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT: implicit like the 2D code expects

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }

    constexpr Vector2 xy() const { return {x, y}; }
    // Drops z silently. In mixed sums the left operand picks the type: a Vector2 plus a Vector3 is
    // a Vector2, while a Vector3 plus a Vector2 keeps the z of the left side.
    constexpr operator Vector2() const { return {x, y}; }  // NOLINT
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, since swapping the arguments flips the sign: Cross(right(), up()) is
    // forward().
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3& o) const = default;
};
constexpr Vector3 operator*(float s, Vector3 v) { return {v.x * s, v.y * s, v.z * s}; }

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4& o) const = default;
};

struct Vector2Int {
    int x = 0, y = 0;
    constexpr bool operator==(const Vector2Int& o) const = default;
};

inline std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << '(' << v.x << ", " << v.y << ')'; }
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
