#pragma once
#include <cstring>
#include <string_view>

namespace engine::sane {

// The ranges authored numbers must keep. A number outside them is refused when the file loads, with a message
// naming the file and the field: past them nothing a designer means is left, only ways to break the game (a
// bounciness of 1e30 hangs the physics solver, a position of 3e11 overflows every float-to-int conversion
// downstream, a rotation of 1e300 is no angle at all).

// Any authored floating-point number, whatever its field.
inline constexpr double kMaxMagnitude = 1e9;
// Positions, in metres from the origin: the longest level is a few hundred metres.
inline constexpr double kMaxCoordinate = 1e5;
// Rotations, in degrees: a hundred turns.
inline constexpr double kMaxDegrees = 36000.0;
// Scales, each axis (negative mirrors).
inline constexpr double kMaxScale = 1e3;

struct Range {
    const char* field;
    double min;
    double max;
};

// Fields known by name, on every component and data asset that has one.
inline constexpr Range kFieldRanges[] = {
    {"position", -kMaxCoordinate, kMaxCoordinate},
    {"localPosition", -kMaxCoordinate, kMaxCoordinate},
    {"scale", -kMaxScale, kMaxScale},
    {"localScale", -kMaxScale, kMaxScale},
    {"bounciness", 0.0, 1.0},
    {"friction", 0.0, 100.0},
    {"density", 0.0, 1e4},
    {"volume", 0.0, 10.0},  // a gain: up to +20 dB over the clip
};

// The range of a field by its name; nullptr when only kMaxMagnitude applies.
inline const Range* ForField(std::string_view field) {
    for (const Range& r : kFieldRanges) {
        if (field == r.field) return &r;
    }
    return nullptr;
}

}  // namespace engine::sane
