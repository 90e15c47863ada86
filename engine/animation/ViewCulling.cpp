/*
 * Collects the view rectangle and culling mask of each active camera with pixels, then tests world
 * rectangles against that list. An empty list answers true.
 */
#include "engine/animation/ViewCulling.h"

#include <algorithm>

#include "engine/render/Camera.h"

namespace engine {

CameraViews CameraViews::Current() {
    CameraViews out;
    for (Camera* c : Camera::allCameras()) {
        // A camera with no pixels to draw into (no screen in a logic test) shows nothing and decides nothing.
        if (!c || !c->isActiveAndEnabled() || c->pixelWidth() <= 0 || c->pixelHeight() <= 0) continue;
        out.Add(c->ViewBounds(), static_cast<uint32_t>(c->cullingMask));
    }
    return out;
}

namespace {
// A layer outside 0 to 31 gives no bit, so no view matches it, and the shift stays in range.
uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << static_cast<uint32_t>(layer) : 0u; }
// Touching edges count: with a view ending at x = 10 and margin 2, a rectangle starting at 12
// meets it, one at 12.5 does not.
bool Meets(const Vector4& view, const Vector4& b, float margin) {
    return !(b.z < view.x - margin || b.x > view.z + margin || b.w < view.y - margin || b.y > view.w + margin);
}
}  // namespace

bool CameraViews::Sees(const Vector4& b, int layer, float margin) const {
    if (views_.empty()) return true;
    const uint32_t bit = LayerBit(layer);
    for (const View& v : views_) {
        if ((v.mask & bit) != 0 && Meets(v.rect, b, margin)) return true;
    }
    return false;
}

bool CameraViews::SeesNear(const Vector4& b, int layer, float marginFraction) const {
    if (views_.empty()) return true;
    const uint32_t bit = LayerBit(layer);
    for (const View& v : views_) {
        const float margin = marginFraction * std::max(v.rect.z - v.rect.x, v.rect.w - v.rect.y);
        if ((v.mask & bit) != 0 && Meets(v.rect, b, margin)) return true;
    }
    return false;
}

}  // namespace engine
