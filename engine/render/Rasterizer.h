#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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

struct RasterPolygon;

// Triangles set up once and filled band by band: the set-up (planes, edges, mip choice, span loop) is done when a
// draw is added, so threads filling different bands of rows of the same picture share it. Filling the bands in
// any order or on any thread gives the same pixels, as long as each band is filled by one thread in draw order.
class RasterBatch {
public:
    RasterBatch();
    ~RasterBatch();
    RasterBatch(RasterBatch&&) noexcept;
    RasterBatch& operator=(RasterBatch&&) noexcept;

    void Clear();
    // Clip rectangles are taken from the state and the target size; nothing is drawn yet.
    void Add(int targetWidth, int targetHeight, const RasterVertex* vertices, const int* indices, int indexCount,
             const RasterState& state);
    // Every pixel of the target set to one premultiplied value (a clear), in order with the other draws.
    void AddFill(int targetWidth, int targetHeight, uint32_t value);
    size_t size() const;
    // The rows [RowBegin, RowEnd) a polygon may touch, for binning polygons into bands.
    int RowBegin(size_t polygon) const;
    int RowEnd(size_t polygon) const;
    // Fills the rows [rowBegin, rowEnd) of one polygon, or of every polygon in order.
    void Fill(PixelBuffer& target, size_t polygon, int rowBegin, int rowEnd) const;
    void Fill(PixelBuffer& target, int rowBegin, int rowEnd) const;
    // Fills the rows [rowBegin, rowEnd) of the listed polygons in list order, leaving out the pixels that a later
    // polygon of the list writes whatever is under them (an opaque source): the same picture, with less drawn.
    void FillInOrder(PixelBuffer& target, const uint32_t* polygons, size_t count, int rowBegin, int rowEnd) const;

private:
    void FillCovered(PixelBuffer& target, const uint32_t* polygons, size_t count, int rowBegin, int rowEnd) const;

    std::vector<RasterPolygon> polygons_;
    uint32_t planeGroups_ = 0;  // groups of polygons on the same planes handed out so far (RasterPolygon)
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
    // The four-pixel vector loops are on by default; off, every span runs the one-pixel loop (the reference the
    // vector loops are tested against). False when this build has no vector loops.
    static bool SetVectorSpans(bool on);
    static void FillRect(PixelBuffer& target, int x0, int y0, int x1, int y1, Color color, BlendMode blend,
                         const RasterState* clip = nullptr);
    // Lays n premultiplied pixels over a row, as a picture drawn at one texel a pixel is blended: clear ones leave
    // the row, opaque ones replace it, the rest are blended "over" (four at a time where SSE2 is there).
    static void LayRowOver(uint32_t* dst, const uint32_t* src, int n);
};

}  // namespace engine
