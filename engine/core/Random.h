#pragma once
#include <array>
#include <cstdint>

#include "engine/math/Vector.h"

namespace engine {

// One seedable generator (xoshiro128**). Random below is the shared one; a part of the game whose draws must
// not depend on what else drew before it (a particle system, which may skip frames while nobody sees it)
// keeps a stream of its own.
class RandomStream {
public:
    RandomStream() { Seed(12345); }
    explicit RandomStream(uint32_t seed) { Seed(seed); }
    // The state filled from one number (splitmix32), as Random::InitState does.
    void Seed(uint32_t seed);
    // [min, max] for floats (both ends possible).
    float Range(float min, float max) { return min + (max - min) * value(); }
    // [min, max) for ints; min when max <= min.
    int Range(int min, int max);
    // [0, 1], both ends possible.
    float value();
    Vector2 insideUnitCircle();
    uint32_t NextUInt();
    std::array<uint32_t, 4> state() const { return s_; }
    // An all-zero state would only ever give zeros: it counts as Seed(0).
    void SetState(const std::array<uint32_t, 4>& state);

private:
    std::array<uint32_t, 4> s_{};
};

// The shared generator. Headless runs seed it with a fixed value so that the same input gives the same run.
class Random {
public:
    static void InitState(uint32_t seed);
    // [min, max] for floats (both ends possible).
    static float Range(float min, float max);
    // [min, max) for ints; min when max <= min.
    static int Range(int min, int max);
    // [0, 1], both ends possible.
    static float value();
    static Vector2 insideUnitCircle();
    static uint32_t NextUInt();
    // The whole generator state, so a recorded run can start again from exactly where it began.
    static std::array<uint32_t, 4> GetState();
    static void SetState(const std::array<uint32_t, 4>& state);
};

}  // namespace engine
