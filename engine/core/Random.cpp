/*
 * Produces repeatable random numbers from four words of state. NextUInt advances that state, and
 * the other draws are built on it, so the order and number of calls decide what comes next. Random
 * forwards to one shared stream.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {
RandomStream& G() {
    static RandomStream g;
    return g;
}
// k must be 1 to 31, since a shift by 32 is undefined.
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void RandomStream::Seed(uint32_t seed) {
    for (uint32_t& v : s_) {
        seed += 0x9E3779B9u;
        uint32_t z = seed;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        v = z ^ (z >> 16);
    }
}

void RandomStream::SetState(const std::array<uint32_t, 4>& state) {
    s_ = state;
    if (!(s_[0] | s_[1] | s_[2] | s_[3])) Seed(0);
}

// The result and t both use s[1] before the steps below change it; reordering them would change
// the sequence.
uint32_t RandomStream::NextUInt() {
    uint32_t* s = s_.data();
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

float RandomStream::value() {
    // 24 bits over [0, 2^24] inclusive so that both 0 and 1 can come out.
    uint32_t v = NextUInt() % ((1u << 24) + 1u);
    // Both numbers fit a float exactly: v = 8388608 gives 0.5.
    return static_cast<float>(v) / static_cast<float>(1u << 24);
}

int RandomStream::Range(int min, int max) {
    // An empty range uses up no draw.
    if (max <= min) return min;
    // Widened first, since max - min can overflow an int. For Range(3, 7) the span is 4, and a
    // draw of 10 gives 3 + 2 = 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextUInt() % span));
}

Vector2 RandomStream::insideUnitCircle() {
    float angle = value() * 2.0f * 3.14159265f;
    // The square root spreads points evenly over the area; without it they would crowd the centre.
    // A draw of 0.25 gives radius 0.5.
    float radius = std::sqrt(value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

void Random::InitState(uint32_t seed) { G().Seed(seed); }
std::array<uint32_t, 4> Random::GetState() { return G().state(); }
void Random::SetState(const std::array<uint32_t, 4>& state) { G().SetState(state); }
uint32_t Random::NextUInt() { return G().NextUInt(); }
float Random::value() { return G().value(); }
float Random::Range(float min, float max) { return G().Range(min, max); }
// Whole-number arguments pick this overload, so Range(0, 1) gives 0.
int Random::Range(int min, int max) { return G().Range(min, max); }
Vector2 Random::insideUnitCircle() { return G().insideUnitCircle(); }

}  // namespace engine
