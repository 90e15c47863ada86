#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

// What the enabled cameras see this frame, for the systems that skip work nobody could see (particle
// simulation, animator curves). Taken once per frame, after LateUpdate has placed the cameras. Without any
// camera that has pixels to draw into nothing is skipped: a run without a view (a logic test with no screen,
// a tool) keeps its old behaviour.
class CameraViews {
public:
    // The views of every enabled camera now.
    static CameraViews Current();

    bool any() const { return !views_.empty(); }
    // Whether a world rectangle (xMin, yMin, xMax, yMax) on a layer meets a camera that draws that layer, its
    // view grown by margin world units on every side. Always true without cameras.
    bool Sees(const Vector4& bounds, int layer, float margin = 0.0f) const;
    // The same with each view grown on every side by marginFraction of its own larger side.
    bool SeesNear(const Vector4& bounds, int layer, float marginFraction) const;

    void Add(const Vector4& view, uint32_t layerMask) { views_.push_back({view, layerMask}); }

private:
    struct View {
        Vector4 rect;
        uint32_t mask = ~0u;
    };
    std::vector<View> views_;
};

}  // namespace engine
