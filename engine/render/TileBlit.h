#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/PixelBuffer.h"
#include "engine/render/Rasterizer.h"

namespace engine {

// Upright textured quads (tiles: u runs along the rows, v down the columns, one plain colour, blended "over")
// drawn straight into a buffer with the pixels Rasterizer draws for them: the same pixels covered, the same texel
// taps and weights, the same rounding at every step (vertically, then across, then the colour, then the blend),
// without its set-up for every row. A quad's taps along its rows and down its columns are worked out once when it
// is added. A fill filters each pair of texel rows vertically once for all the tiles of the same art that read
// them (a row of ground tiles reads the same rows), so that each pixel only blends two filtered columns; opaque
// art in a colour of full alpha is written without reading what is under it.
//
// Quads it cannot draw exactly so (turned, sheared, repeating, untextured, with varying or added colour, or a
// blend other than "over") are refused, and the caller draws them the general way.
//
// Add reads the texture (and makes the mip level it needs) on the calling thread; the quads point at its texels,
// so it must stay alive and unchanged until the fills are done.
class TileBlit {
public:
    void Clear();
    // Four corners in order around the quad (the rasterizer's triangles 0-1-2 and 0-2-3) in buffer pixels, rows
    // from the top; the state's clip rectangle and the target's size clip it. False when the quad is refused
    // (nothing is added); true when it is added, or draws nothing anyway.
    bool Add(int targetWidth, int targetHeight, const RasterVertex quad[4], const RasterState& state);
    size_t size() const { return quads_.size(); }
    // Forgets the quads added after the first `count`.
    void Truncate(size_t count);
    // The rows [RowBegin, RowEnd) a quad covers, for binning quads into bands.
    int RowBegin(size_t quad) const { return quads_[quad].y0; }
    int RowEnd(size_t quad) const { return quads_[quad].y1; }
    // Fills the rows [rowBegin, rowEnd) of every quad, in the order they were added. Bands of rows may be filled
    // in any order and on any thread (the quads are only read), each band by one thread.
    void Fill(PixelBuffer& target, int rowBegin, int rowEnd) const;

private:
    struct Quad {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // the pixels covered: columns [x0, x1) of rows [y0, y1)
        const uint32_t* texels = nullptr;    // the mip level read
        int texelWidth = 0;
        int first = 0, last = 0;             // the texel columns read, ends included
        int stepX = 0, stepY = 0;            // from a tap to its right and lower neighbour (0 for nearest)
        uint16_t mul[4] = {256, 256, 256, 256};  // b, g, r, a multipliers (0..256) of the plain colour
        bool white = true;                   // the colour changes nothing
        bool opaque = false;                 // every pixel written is opaque: stored, not blended
        size_t columnsAt = 0;                // its pixels' taps in left_ and weight_ (x1 - x0, padded)
        size_t rowsAt = 0;                   // its rows' taps in rows_ (y1 - y0)
    };
    struct RowTap {
        int32_t upper;   // the upper texel row
        int32_t weight;  // of the lower one, 0..255
    };
    std::vector<Quad> quads_;
    std::vector<int32_t> left_;   // a pixel's left tap, a texel column less the quad's `first`
    std::vector<int16_t> weight_;  // of the right tap, 0..255
    std::vector<RowTap> rows_;
};

}  // namespace engine
