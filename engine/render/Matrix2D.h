#pragma once
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace engine {

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty. World-to-screen maps and sprite placements.
struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // (this * o)(p) = this(o(p))
    Matrix2D operator*(const Matrix2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
                b * o.tx + d * o.ty + ty};
    }
    float determinant() const { return a * d - b * c; }
    Matrix2D Inverse() const {
        float det = determinant();
        if (std::fabs(det) < 1e-20f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    static Matrix2D Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Matrix2D Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Matrix2D Rotate(float degrees) {
        float r = degrees * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Translate * Rotate * Scale.
    static Matrix2D TRS(Vector2 t, float degrees, Vector2 s) { return Translate(t) * Rotate(degrees) * Scale(s); }
};

}  // namespace engine
