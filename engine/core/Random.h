#pragma once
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
};

}  // namespace engine
