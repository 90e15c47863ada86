#pragma once
#include "engine/reflect/FieldCodec.h"

namespace engine {

// Where content sits in a rectangle: text alignment, layout groups' child alignment.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// 0 left, 0.5 centre, 1 right.
inline float HorizontalFraction(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// 0 top, 0.5 middle, 1 bottom (counted downwards, as layouts place rows).
inline float VerticalFractionFromTop(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
