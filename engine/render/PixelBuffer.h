#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

// A block of pixels the renderer draws into and samples from. Storage is premultiplied ARGB (0xAARRGGBB, the
// screen's own format, so presenting is a plain copy), rows from the top. Premultiplied texels filter and blend
// without dark fringes; callers that want plain colours use GetPixel/SetPixel, whose y counts from the bottom
// like texture coordinates do.
class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height, uint32_t fill = 0);
    // A copy always owns its pixels, even when the original's are mapped from a file.
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&&) noexcept = default;
    PixelBuffer& operator=(PixelBuffer&&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    uint32_t* data() { return mapped_ ? mapped_.get() : pixels_.data(); }
    const uint32_t* data() const { return mapped_ ? mapped_.get() : pixels_.data(); }
    uint32_t* row(int y) { return data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    const uint32_t* row(int y) const { return data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }

    void Resize(int width, int height, uint32_t fill = 0);
    void Fill(uint32_t premultiplied);
    void Clear(Color straight) { Fill(Pack(straight)); }

    // Plain (not premultiplied) colour; (0, 0) is the bottom-left pixel. Outside the buffer: clear.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color straight);

    // Plain RGBA bytes, rows from the top (what PNG files hold).
    std::vector<uint8_t> ToRGBA() const;
    static PixelBuffer FromRGBA(const uint8_t* rgba, int width, int height);
    // Takes premultiplied pixels already in place (a decoder that wrote them); `pixels` holds width * height.
    static PixelBuffer Adopt(int width, int height, std::vector<uint32_t>&& pixels);
    // The same for width * height pixels in a private, writable file mapping (the picture cache's entries):
    // they are used in place, the system copying a page only when it is first written; the mapping goes with
    // the last buffer that holds it (the pointer's deleter unmaps it).
    static PixelBuffer AdoptMapped(int width, int height, std::shared_ptr<uint32_t> pixels);

    static uint32_t Pack(Color straight);
    static Color Unpack(uint32_t premultiplied);
    static uint32_t Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    // Scales src into dst's size with bilinear filtering (box-averaged when shrinking by two or more).
    static void Resample(const PixelBuffer& src, PixelBuffer& dst);
    // dst becomes src at half size, each pixel the average of a 2x2 block (mipmaps, downsampling).
    static void HalveInto(const PixelBuffer& src, PixelBuffer& dst);

private:
    size_t count() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
    // What the storage holds (a buffer moved from keeps its size but no pixels).
    size_t stored() const { return mapped_ ? count() : pixels_.size(); }

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
    std::shared_ptr<uint32_t> mapped_;  // when set, the pixels live there and pixels_ is empty
};

}  // namespace engine
