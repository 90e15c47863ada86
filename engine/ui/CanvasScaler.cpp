/*
 * Works out a scale factor from the screen size and the chosen mode; Canvas::Drive asks for it and
 * applies it.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

float CanvasScaler::ComputeScaleFactor(float w, float h) const {
    float s = 1.0f;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: s = scaleFactor; break;
        case ScaleMode::ConstantPhysicalSize: s = 1.0f; break;  // no reliable DPI on the target screens
        case ScaleMode::ScaleWithScreenSize: {
            float rw = referenceResolution.x, rh = referenceResolution.y;
            // Keeps zero, negative and NaN sizes away from the divisions and logarithms below.
            if (!(w > 0.0f && h > 0.0f && rw > 0.0f && rh > 0.0f)) return 1.0f;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
                    float logW = std::log2(w / rw), logH = std::log2(h / rh);
                    // Blending logarithms gives a geometric mean. For a 1600x600 screen and an
                    // 800x600 reference the logs are 1 and 0, so t = 0.5 gives about 1.41, not the
                    // 1.5 of a plain average.
                    s = std::exp2(logW + (logH - logW) * t);
                    break;
                }
                // With those same sizes the ratios are 2 and 1: Expand takes 1, so the whole
                // reference area fits, and Shrink takes 2.
                case ScreenMatchMode::Expand: s = std::min(w / rw, h / rh); break;
                case ScreenMatchMode::Shrink: s = std::max(w / rw, h / rh); break;
            }
            break;
        }
    }
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

}  // namespace engine
