#pragma once
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/reflect/FieldCodec.h"
#include "engine/render/Matrix2D.h"

namespace engine {

// A 4x4 single-precision matrix, m[row][column], acting on column vectors. Tiles keep their flips and turns
// in one; only the 2D part (rows and columns 0, 1 and the translation column 3) reaches the screen.
struct Matrix4x4 {
    std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    static Matrix4x4 identity() { return {}; }
    float operator()(int row, int column) const { return m[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
    float& operator()(int row, int column) { return m[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
    bool operator==(const Matrix4x4& o) const = default;

    Matrix2D To2D() const { return {m[0][0], m[1][0], m[0][1], m[1][1], m[0][3], m[1][3]}; }
    bool IsIdentity() const { return *this == Matrix4x4{}; }
};

// Authored as 16 numbers, row by row; absent means identity.
template <>
struct FieldCodec<Matrix4x4> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        auto* v = static_cast<Matrix4x4*>(a);
        if (!j.is_array() || j.size() != 16) return ctx.Error("expected a matrix as 16 numbers, row by row");
        Matrix4x4 out;
        for (size_t i = 0; i < 16; ++i) {
            if (!j[i].is_number()) return ctx.Error("expected a matrix as 16 numbers, row by row");
            float f = j[i].get<float>();
            if (!std::isfinite(f)) return ctx.Error("the matrix has a number that is not finite");
            out.m[i / 4][i % 4] = f;
        }
        *v = out;
        return true;
    }
    static nlohmann::json Write(const void* a) {
        const auto* v = static_cast<const Matrix4x4*>(a);
        nlohmann::json out = nlohmann::json::array();
        for (const auto& row : v->m) {
            for (float f : row) out.push_back(f);
        }
        return out;
    }
    static void Copy(void* d, const void* s) { *static_cast<Matrix4x4*>(d) = *static_cast<const Matrix4x4*>(s); }
    static inline const FieldOps ops{"matrix", &Read, &Write, &Copy, nullptr};
};

}  // namespace engine
