#pragma once
#include <cmath>

#include "engine/math/Vector.h"

namespace engine {

// Rotation as a unit quaternion. The 2D code mostly uses Euler(0, 0, degrees) and the z angle.
struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Rotation about z by degrees (counter-clockwise positive), the one the game uses.
    static Quaternion AngleZ(float degrees) {
        float h = degrees * Mathf::Deg2Rad * 0.5f;
        return {0.0f, 0.0f, std::sin(h), std::cos(h)};
    }
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        float h = degrees * Mathf::Deg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Z, then X, then Y applied (the usual game-engine order).
    static Quaternion Euler(float ex, float ey, float ez) {
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }

    // The z angle in degrees in [0, 360), as a 2D engine reports rotation.
    float zAngle() const {
        // For rotations about z only this is exact; otherwise it is the z of the Euler decomposition.
        Vector3 e = eulerAngles();
        return e.z;
    }
    Vector3 eulerAngles() const;

    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        if (m < 1e-12f) return identity();
        return {x / m, y / m, z / m, w / m};
    }
    Quaternion inverse() const { return {-x, -y, -z, w}; }

    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(Vector3 v) const {
        // v' = q v q*, expanded.
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(const Quaternion& a, const Quaternion& b) {
        float d = std::fabs(Dot(a, b));
        return d > 0.999999f ? 0.0f : std::acos(std::fmin(d, 1.0f)) * 2.0f * Mathf::Rad2Deg;
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    constexpr bool operator==(const Quaternion& o) const = default;
};

inline Vector3 Quaternion::eulerAngles() const {
    auto wrap = [](float deg) {
        float r = std::fmod(deg, 360.0f);
        if (r < 0.0f) r += 360.0f;
        if (r >= 360.0f) r -= 360.0f;
        return r;
    };
    // Decomposition matching Euler(x, y, z) = Y * X * Z.
    float sinX = 2.0f * (w * x - y * z);
    float ex;
    float ey;
    float ez;
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * Mathf::Rad2Deg;
        ez = 0.0f;
        ey = -ey;
    } else {
        ex = std::asin(sinX) * Mathf::Rad2Deg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * Mathf::Rad2Deg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * Mathf::Rad2Deg;
    }
    return {wrap(ex), wrap(ey), wrap(ez)};
}

inline Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1.0f - t) * th) / s;
    float wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace engine
