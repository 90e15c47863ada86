#pragma once
#include <cstdint>

#include "engine/math/Color.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Texture.h"

namespace engine {

// How a draw combines with what is already there. Alpha: the usual "over"; Additive: adds light (sparks,
// glows, the flash pass); Opaque: replaces (backgrounds, blits).
enum class BlendMode { Alpha, Additive, Opaque };

// One corner in buffer pixels (x right, y down from the top row), texture coordinates (0, 0) at the texture's
// bottom left, and a plain colour that multiplies the texels.
struct RasterVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Color color;
};

struct RasterState {
    const Texture* texture = nullptr;  // null: solid colour
    BlendMode blend = BlendMode::Alpha;
    bool repeat = false;               // wrap texture coordinates instead of clamping them
    FilterMode filter = FilterMode::Bilinear;
    Color addColor = Color::clear();   // rgb added to every coloured texel (alpha ignored)
    // Pixels outside [x0, x1) x [y0, y1) (buffer rows from the top) stay untouched.
    int clipX0 = 0, clipY0 = 0, clipX1 = 1 << 30, clipY1 = 1 << 30;
};

// Fills triangles on the CPU: one code path for the window and for headless runs, so screenshots show what a
// player sees. Pixel centres sit at +0.5 and edges follow a top-left rule, so quads split in two triangles
// cover every pixel once.
class Rasterizer {
public:
    static void DrawTriangles(PixelBuffer& target, const RasterVertex* vertices, const int* indices, int indexCount,
                              const RasterState& state);
    // Four corners in order around the quad (two triangles 0-1-2 and 0-2-3).
    static void DrawQuad(PixelBuffer& target, const RasterVertex quad[4], const RasterState& state);
    static void FillRect(PixelBuffer& target, int x0, int y0, int x1, int y1, Color color, BlendMode blend,
                         const RasterState* clip = nullptr);
};

}  // namespace engine
