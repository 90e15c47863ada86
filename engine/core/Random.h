#pragma once
#include <array>
#include <cstdint>

#include "engine/math/Vector.h"

namespace engine {

// One shared, seedable generator (xoshiro128**). Headless runs seed it with a fixed value so that the
// same input gives the same run.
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
