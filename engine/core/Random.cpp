#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {
struct Xoshiro {
    uint32_t s[4];
};
Xoshiro& G() {
    static Xoshiro g = [] {
        Xoshiro x{};
        uint32_t seed = 12345;
        // splitmix32 to fill the state from one seed
        for (uint32_t& v : x.s) {
            seed += 0x9E3779B9u;
            uint32_t z = seed;
            z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
            z = (z ^ (z >> 13)) * 0xC2B2AE35u;
            v = z ^ (z >> 16);
        }
        return x;
    }();
    return g;
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::InitState(uint32_t seed) {
    Xoshiro& g = G();
    for (uint32_t& v : g.s) {
        seed += 0x9E3779B9u;
        uint32_t z = seed;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        v = z ^ (z >> 16);
    }
}

std::array<uint32_t, 4> Random::GetState() {
    const Xoshiro& g = G();
    return {g.s[0], g.s[1], g.s[2], g.s[3]};
}

void Random::SetState(const std::array<uint32_t, 4>& state) {
    Xoshiro& g = G();
    for (int i = 0; i < 4; ++i) g.s[i] = state[static_cast<size_t>(i)];
    // An all-zero state would only ever give zeros.
    if (!(g.s[0] | g.s[1] | g.s[2] | g.s[3])) InitState(0);
}

uint32_t Random::NextUInt() {
    uint32_t* s = G().s;
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float Random::value() {
    // 24 bits over [0, 2^24] inclusive so that both 0 and 1 can come out.
    uint32_t v = NextUInt() % ((1u << 24) + 1u);
    return static_cast<float>(v) / static_cast<float>(1u << 24);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextUInt() % span));
}

Vector2 Random::insideUnitCircle() {
    float angle = value() * 2.0f * 3.14159265f;
    float radius = std::sqrt(value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

}  // namespace engine
