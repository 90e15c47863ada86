#pragma once
#include "engine/render/Rasterizer.h"

namespace engine {

// A value across a triangle (a texture coordinate, a colour channel) as a plane: its value at a corner and its
// gradient. The rasterizer and the tile blitter both set up with it, in the same float steps, because the texel
// taps, and so the pixels, depend on every bit of it: the blitter draws what the rasterizer would.
struct RasterPlane {
    float a0 = 0, dx = 0, dy = 0;  // value at (x0, y0) and its gradient
    float At(float x, float y, float x0, float y0) const { return a0 + dx * (x - x0) + dy * (y - y0); }
};

// The plane through the values v0, v1, v2 at the corners p0, p1, p2; invDet is one over the triangle's
// determinant, (p1 - p0) x (p2 - p0).
inline RasterPlane MakeRasterPlane(const RasterVertex& p0, const RasterVertex& p1, const RasterVertex& p2, float v0,
                                   float v1, float v2, float invDet) {
    RasterPlane pl;
    pl.a0 = v0;
    float e1 = v1 - v0, e2 = v2 - v0;
    pl.dx = (e1 * (p2.y - p0.y) - e2 * (p1.y - p0.y)) * invDet;
    pl.dy = (e2 * (p1.x - p0.x) - e1 * (p2.x - p0.x)) * invDet;
    return pl;
}

}  // namespace engine
