/*
 * Evaluates the values that drive particles and reads and writes them as JSON. Ranges are sampled
 * from the caller's random stream, while curves and gradients interpolate between keys in
 * ascending time. The readers accept the short authored forms, build the result in locals and
 * assign it only once the whole value has parsed, so a failed read leaves the target unchanged.
 * The curve and gradient readers sort their keys, which the evaluators depend on.
 */
#include "engine/particles/ParticleModules.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/reflect/Reflect.h"

namespace engine {

float MinMaxCurve::Sample(RandomStream& stream) const { return random ? stream.Range(min, max) : min; }

// One draw serves all the channels, so the result lies on the straight line between the two
// colours.
Color MinMaxColor::Sample(RandomStream& stream) const { return random ? Color::Lerp(min, max, stream.value()) : min; }

// Looking at the keys is enough, because straight segments cannot rise above their ends. The
// particle bounds use this as the greatest size factor.
float ParticleCurve::largest() const {
    if (keys.empty()) return 1.0f;
    float m = keys.front().y;
    for (Vector2 k : keys) m = std::max(m, k.y);
    return m;
}

// Holds the first value before the first key and the last value after the last. Keys (0, 1) and
// (0.5, 0) at t = 0.25 give f = 0.5 and so 0.5. Keys set from code must be in ascending time.
float ParticleCurve::Evaluate(float t) const {
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].x) {
            float span = keys[i].x - keys[i - 1].x;
            // Two keys at the same time make a jump: up to that time the first one applies, just
            // after it the last. The test on span guards the division.
            float f = span > 0.0f ? (t - keys[i - 1].x) / span : 1.0f;
            return keys[i - 1].y + (keys[i].y - keys[i - 1].y) * f;
        }
    }
    return keys.back().y;
}

// The same search as ParticleCurve::Evaluate, with the colours blended instead of numbers.
Color ParticleGradient::Evaluate(float t) const {
    if (keys.empty()) return Color::white();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            return Color::Lerp(keys[i - 1].color, keys[i].color, span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f);
        }
    }
    return keys.back().color;
}

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& t) {
    t.Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count)
        .Field("cycles", &ParticleBurst::cycles)
        .Field("interval", &ParticleBurst::interval)
        .Field("probability", &ParticleBurst::probability);
}

// Accepts 3 as a fixed value and [1, 3] as a range. A range with equal bounds, such as [2, 2],
// still counts as random and takes a number from the stream.
bool FieldCodec<MinMaxCurve>::Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
    auto* c = static_cast<MinMaxCurve*>(a);
    double x = 0.0, y = 0.0;
    if (j.is_number()) {
        if (!codec::ReadAuthored(j, x, ctx)) return false;
        *c = MinMaxCurve(static_cast<float>(x));
        return true;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        if (!codec::ReadAuthored(j[0], x, ctx) || !codec::ReadAuthored(j[1], y, ctx)) return false;
        *c = MinMaxCurve(static_cast<float>(x), static_cast<float>(y));
        return true;
    }
    return ctx.Error("expected a number or [min, max]");
}
// Writes the same two forms that Read accepts, so the random flag survives a round trip as the
// shape of the value.
nlohmann::json FieldCodec<MinMaxCurve>::Write(const void* a) {
    auto* c = static_cast<const MinMaxCurve*>(a);
    if (c->random) return nlohmann::json::array({c->min, c->max});
    return c->min;
}

bool FieldCodec<MinMaxColor>::Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
    auto* c = static_cast<MinMaxColor*>(a);
    // An array is one colour when its first element is a number. That tells [1, 0, 0] from a pair
    // of colours, whose elements are strings or arrays.
    auto isColour = [](const nlohmann::json& v) { return v.is_string() || (v.is_array() && !v.empty() && v[0].is_number()); };
    Color x, y;
    if (isColour(j)) {
        if (!FieldCodec<Color>::ops.read(&x, j, ctx)) return false;
        *c = MinMaxColor(x);
        return true;
    }
    if (j.is_array() && j.size() == 2 && isColour(j[0]) && isColour(j[1])) {
        if (!FieldCodec<Color>::ops.read(&x, j[0], ctx) || !FieldCodec<Color>::ops.read(&y, j[1], ctx)) return false;
        *c = MinMaxColor(x, y);
        return true;
    }
    return ctx.Error("expected a colour or [colour, colour]");
}
nlohmann::json FieldCodec<MinMaxColor>::Write(const void* a) {
    auto* c = static_cast<const MinMaxColor*>(a);
    if (c->random) return nlohmann::json::array({FieldCodec<Color>::ops.write(&c->min), FieldCodec<Color>::ops.write(&c->max)});
    return FieldCodec<Color>::ops.write(&c->min);
}

// An empty array is valid and leaves the curve without keys, which evaluates to 1.
bool FieldCodec<ParticleCurve>::Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
    auto* c = static_cast<ParticleCurve*>(a);
    if (!j.is_array()) return ctx.Error("expected keys [[time, value], …]");
    std::vector<Vector2> keys;
    for (const auto& k : j) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
            return ctx.Error("each key is [time, value]");
        }
        double t = 0.0, v = 0.0;
        if (!codec::ReadAuthored(k[0], t, ctx) || !codec::ReadAuthored(k[1], v, ctx)) return false;
        keys.push_back({static_cast<float>(t), static_cast<float>(v)});
    }
    // A stable sort keeps keys of equal time in their authored order, and that order decides which
    // side of a jump each one is on.
    std::stable_sort(keys.begin(), keys.end(), [](Vector2 p, Vector2 q) { return p.x < q.x; });
    c->keys = std::move(keys);
    return true;
}
nlohmann::json FieldCodec<ParticleCurve>::Write(const void* a) {
    nlohmann::json out = nlohmann::json::array();
    for (Vector2 k : static_cast<const ParticleCurve*>(a)->keys) out.push_back({k.x, k.y});
    return out;
}

// Follows the curve reader, with the second element of each key handed to the colour codec.
bool FieldCodec<ParticleGradient>::Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
    auto* g = static_cast<ParticleGradient*>(a);
    if (!j.is_array()) return ctx.Error("expected keys [[time, colour], …]");
    std::vector<ParticleGradient::Key> keys;
    for (const auto& k : j) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) return ctx.Error("each key is [time, colour]");
        ParticleGradient::Key key;
        double t = 0.0;
        if (!codec::ReadAuthored(k[0], t, ctx)) return false;
        key.time = static_cast<float>(t);
        if (!FieldCodec<Color>::ops.read(&key.color, k[1], ctx)) return false;
        keys.push_back(key);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& p, const auto& q) { return p.time < q.time; });
    g->keys = std::move(keys);
    return true;
}
// Colours go through the colour codec here too, so that keys come out in a form its reader takes
// back.
nlohmann::json FieldCodec<ParticleGradient>::Write(const void* a) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& k : static_cast<const ParticleGradient*>(a)->keys) {
        out.push_back({k.time, FieldCodec<Color>::ops.write(&k.color)});
    }
    return out;
}

}  // namespace engine
