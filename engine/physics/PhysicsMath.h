#pragma once
// Conversions at the seam between the engine (degrees, Vector2, transforms) and Box2D (radians, b2Vec2).
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"
#include "engine/object/Transform.h"

namespace engine {

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }
inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A point and an angle in radians: where a body or an object stands in the world plane.
struct Pose2D {
    Vector2 position;
    float angle = 0.0f;

    Vector2 ToLocal(Vector2 world) const {
        float c = std::cos(angle), s = std::sin(angle);
        Vector2 d = world - position;
        return {c * d.x + s * d.y, -s * d.x + c * d.y};
    }
    Vector2 ToLocalDirection(Vector2 world) const {
        float c = std::cos(angle), s = std::sin(angle);
        return {c * world.x + s * world.y, -s * world.x + c * world.y};
    }
};

// World position and z angle of an object, read from its transform.
inline Pose2D WorldPose(const Transform& t) {
    Vector3 p = t.position();
    Vector3 right = t.rotation() * Vector3::right();
    return {{p.x, p.y}, std::atan2(right.y, right.x)};
}

// The plane of a transform (scale, rotation and parents included) mapped into some frame:
// out = origin + ex * x + ey * y.
struct Affine2D {
    Vector2 origin;
    Vector2 ex{1.0f, 0.0f};
    Vector2 ey{0.0f, 1.0f};

    Vector2 Apply(Vector2 p) const { return origin + ex * p.x + ey * p.y; }
    // How much lengths grow, taking the larger axis (circles cannot stretch).
    float RadiusScale() const { return std::fmax(ex.magnitude(), ey.magnitude()); }
};

// Local plane of t expressed in the frame of a body standing at pose. The axes are taken as differences of world
// points, so they carry the rounding of where the object stands (a 0.5 m box ten metres up can come out 0.4999998 m
// tall). Replays and the gold scripts are played on exactly these shapes: measuring the axes by turning and scaling
// instead would be exact, but moves every level's result by a hair, so only together with recording those again.
inline Affine2D PlaneInFrame(const Transform& t, const Pose2D& frame) {
    Vector2 o = t.TransformPoint(Vector3::zero());
    Vector2 x = t.TransformPoint(Vector3::right());
    Vector2 y = t.TransformPoint(Vector3::up());
    Affine2D a;
    a.origin = frame.ToLocal(o);
    a.ex = frame.ToLocalDirection(x - o);
    a.ey = frame.ToLocalDirection(y - o);
    return a;
}

inline Vector2 LossyScale2D(const Transform& t) {
    Vector3 s = t.lossyScale();
    return {s.x, s.y};
}

// Identifies the chain of parents above a transform: changes when any ancestor is re-parented.
inline uint64_t ChainSignature(const Transform* t, int* depth) {
    uint64_t h = 1469598103934665603ull;
    int d = 0;
    for (; t; t = t->parent()) {
        h = (h ^ static_cast<uint64_t>(static_cast<uint32_t>(t->GetInstanceID()))) * 1099511628211ull;
        ++d;
    }
    if (depth) *depth = d;
    return h;
}

// The same angle as target, but taken the short way round from current (keeps accumulated turns).
inline float ContinuousAngle(float current, float target) {
    float d = std::remainder(target - current, 2.0f * Mathf::PI);
    return current + d;
}

}  // namespace engine
