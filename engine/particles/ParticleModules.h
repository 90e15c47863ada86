#pragma once
#include <algorithm>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {

class RandomStream;

// A value that is either fixed or drawn between two bounds for each particle. Authored as a number or as
// [min, max].
struct MinMaxCurve {
    float min = 0.0f;
    float max = 0.0f;
    bool random = false;

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : min(constant), max(constant) {}  // NOLINT: a number reads as a constant
    MinMaxCurve(float lo, float hi) : min(lo), max(hi), random(true) {}

    float constant() const { return min; }
    // A fresh value for one particle (draws from the system's stream only when random).
    float Sample(RandomStream& random) const;
    float average() const { return random ? (min + max) * 0.5f : min; }
    float largest() const { return random ? std::max(min, max) : min; }
};

// A colour or, authored as [colour, colour], a colour drawn between two for each particle.
struct MinMaxColor {
    Color min = Color::white();
    Color max = Color::white();
    bool random = false;

    MinMaxColor() = default;
    MinMaxColor(Color c) : min(c), max(c) {}  // NOLINT
    MinMaxColor(Color a, Color b) : min(a), max(b), random(true) {}
    Color Sample(RandomStream& random) const;
};

// A multiplier over a particle's life (0 at birth, 1 at death): keys [[t, value], …], straight lines between
// them; no keys means 1 throughout.
struct ParticleCurve {
    std::vector<Vector2> keys;
    float Evaluate(float t) const;
    // The largest multiplier anywhere on the curve (1 without keys).
    float largest() const;
};

// A colour over a particle's life: keys [[t, colour], …]; no keys means white throughout.
struct ParticleGradient {
    struct Key {
        float time = 0.0f;
        Color color = Color::white();
    };
    std::vector<Key> keys;
    Color Evaluate(float t) const;
};

// `count` particles at `time` seconds into the cycle, repeated `cycles` times `interval` apart.
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
    int cycles = 1;
    float interval = 0.01f;
    float probability = 1.0f;
    static void Reflect(TypeBuilder<ParticleBurst>& t);
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShapeType { Cone, Circle, Box, Edge };
enum class ParticleBlendMode { Alpha, Additive };

template <>
struct FieldCodec<MinMaxCurve> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json Write(const void* a);
    static void Copy(void* d, const void* s) { *static_cast<MinMaxCurve*>(d) = *static_cast<const MinMaxCurve*>(s); }
    static inline const FieldOps ops{"minmax", &Read, &Write, &Copy, nullptr};
};
template <>
struct FieldCodec<MinMaxColor> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json Write(const void* a);
    static void Copy(void* d, const void* s) { *static_cast<MinMaxColor*>(d) = *static_cast<const MinMaxColor*>(s); }
    static inline const FieldOps ops{"minmaxcolour", &Read, &Write, &Copy, nullptr};
};
template <>
struct FieldCodec<ParticleCurve> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json Write(const void* a);
    static void Copy(void* d, const void* s) {
        *static_cast<ParticleCurve*>(d) = *static_cast<const ParticleCurve*>(s);
    }
    static inline const FieldOps ops{"curve", &Read, &Write, &Copy, nullptr};
};
template <>
struct FieldCodec<ParticleGradient> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json Write(const void* a);
    static void Copy(void* d, const void* s) {
        *static_cast<ParticleGradient*>(d) = *static_cast<const ParticleGradient*>(s);
    }
    static inline const FieldOps ops{"gradient", &Read, &Write, &Copy, nullptr};
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::ParticleSimulationSpace, "Local", "World");
BRAMBLIX_ENUM_NAMES(engine::ParticleShapeType, "Cone", "Circle", "Box", "Edge");
BRAMBLIX_ENUM_NAMES(engine::ParticleBlendMode, "Alpha", "Additive");
