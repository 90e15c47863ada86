#pragma once
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {

// Sets its canvas's scale factor: a constant one, or one that keeps a reference resolution's layout on any
// screen, matching the width, the height or a blend of the two (in log space, so halving one and doubling the
// other meet at 1), or expanding/shrinking to fit.
class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    static void Reflect(TypeBuilder<CanvasScaler>& t);

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    float referencePixelsPerUnit = 100.0f;

    // The scale factor for a screen of this size in pixels (1 for sizes that make no sense).
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::CanvasScaler::ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize");
BRAMBLIX_ENUM_NAMES(engine::CanvasScaler::ScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink");
