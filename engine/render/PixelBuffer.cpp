/*
 * Holds premultiplied pixels, converts them to and from plain colours, and scales them. The pixels
 * live either in pixels_ or in a shared mapping, which data() prefers, so code that refills
 * pixels_ must also drop mapped_. Colours are multiplied by alpha on the way in and divided by it
 * on the way out, which loses precision at low alpha. Resample repeatedly calls HalveInto for
 * large reductions and finishes with a bilinear pass.
 */
#include "engine/render/PixelBuffer.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

PixelBuffer::PixelBuffer(int width, int height, uint32_t fill) { Resize(width, height, fill); }

// Copies stored() pixels rather than width * height, since a moved-from buffer keeps its size but
// has no pixels to read.
PixelBuffer::PixelBuffer(const PixelBuffer& other)
    : width_(other.width_), height_(other.height_), pixels_(other.data(), other.data() + other.stored()) {}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    if (this == &other) return *this;
    width_ = other.width_;
    height_ = other.height_;
    pixels_.assign(other.data(), other.data() + other.stored());
    // While mapped_ is set, data() would go on returning the old mapping instead of the pixels
    // just assigned.
    mapped_.reset();
    return *this;
}

// Old contents are not kept: every pixel becomes fill. Negative sizes count as zero.
void PixelBuffer::Resize(int width, int height, uint32_t fill) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    mapped_.reset();
    pixels_.assign(count(), fill);
}

void PixelBuffer::Fill(uint32_t premultiplied) { std::fill(data(), data() + stored(), premultiplied); }

uint32_t PixelBuffer::Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Adding 127 rounds to the nearest value: 200 at alpha 127 gives (25400 + 127) / 255 = 100,
    // where plain division gives 99.
    auto mul = [a](uint32_t c) { return (c * a + 127u) / 255u; };
    return (static_cast<uint32_t>(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

uint32_t PixelBuffer::Pack(Color c) { return Premultiply(c.r8(), c.g8(), c.b8(), c.a8()); }

Color PixelBuffer::Unpack(uint32_t p) {
    uint32_t a = p >> 24;
    // Alpha 0 keeps no colour to recover, and dividing by it must be avoided.
    if (a == 0) return Color::clear();
    auto un = [a](uint32_t c) { return std::min(1.0f, static_cast<float>(c) / static_cast<float>(a)); };
    return {un((p >> 16) & 255u), un((p >> 8) & 255u), un(p & 255u), static_cast<float>(a) / 255.0f};
}

Color PixelBuffer::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    // Rows are stored from the top while y counts from the bottom: at height 10, y = 0 reads row
    // 9.
    return Unpack(row(height_ - 1 - y)[x]);
}

void PixelBuffer::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(height_ - 1 - y)[x] = Pack(c);
}

std::vector<uint8_t> PixelBuffer::ToRGBA() const {
    std::vector<uint8_t> out(stored() * 4);
    const uint32_t* px = data();
    for (size_t i = 0; i < stored(); ++i) {
        uint32_t p = px[i];
        uint32_t a = p >> 24;
        auto un = [a](uint32_t c) -> uint8_t {
            // Half of alpha is added to round, and the cap covers channels larger than their
            // alpha. A stored 100 at alpha 127 gives 201, though 200 may have gone in.
            return a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2) / a));
        };
        out[i * 4 + 0] = un((p >> 16) & 255u);
        out[i * 4 + 1] = un((p >> 8) & 255u);
        out[i * 4 + 2] = un(p & 255u);
        out[i * 4 + 3] = static_cast<uint8_t>(a);
    }
    return out;
}

// rgba must hold width * height * 4 bytes; a zero or negative size reads none of them.
PixelBuffer PixelBuffer::FromRGBA(const uint8_t* rgba, int width, int height) {
    PixelBuffer b(width, height);
    for (size_t i = 0; i < b.pixels_.size(); ++i) {
        const uint8_t* s = rgba + i * 4;
        b.pixels_[i] = Premultiply(s[0], s[1], s[2], s[3]);
    }
    return b;
}

PixelBuffer PixelBuffer::Adopt(int width, int height, std::vector<uint32_t>&& pixels) {
    PixelBuffer b;
    // A size that does not match the vector yields an empty buffer, so callers have to check
    // empty().
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return b;
    }
    b.width_ = width;
    b.height_ = height;
    b.pixels_ = std::move(pixels);
    return b;
}

// The pointer carries no length, so the caller must guarantee width * height pixels behind it.
PixelBuffer PixelBuffer::AdoptMapped(int width, int height, std::shared_ptr<uint32_t> pixels) {
    PixelBuffer b;
    if (width <= 0 || height <= 0 || !pixels) return b;
    b.width_ = width;
    b.height_ = height;
    b.mapped_ = std::move(pixels);
    return b;
}

void PixelBuffer::HalveInto(const PixelBuffer& src, PixelBuffer& dst) {
    int w = std::max(1, src.width_ / 2), h = std::max(1, src.height_ / 2);
    // This overwrites dst before src is read, so the two must be different buffers. An empty src
    // leaves dst as one clear pixel.
    dst.Resize(w, h);
    if (src.empty()) return;
    for (int y = 0; y < h; ++y) {
        const uint32_t* r0 = src.row(std::min(src.height_ - 1, y * 2));
        const uint32_t* r1 = src.row(std::min(src.height_ - 1, y * 2 + 1));
        uint32_t* out = dst.row(y);
        int x = 0;
#if defined(__SSE2__)
        // Two pixels out of four columns of two rows a step, each channel (a + b + c + d + 2) / 4 as below.
        // Mips of large art are made at its first draw, so this is part of a screen's first frame.
        if (src.width_ >= 2) {
            const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
            // Each step reads source columns x * 2 to x * 2 + 3, which exist because x + 2 <= w
            // and w * 2 <= src.width_.
            for (; x + 2 <= w; x += 2) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x * 2));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x * 2));
                // Channels are widened to 16 bits because four of them add up to as much as 1020.
                const __m128i left = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
                const __m128i right = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
                // Moves the second pixel's column sums onto the first's, completing the 2x2 sum in
                // the low half.
                const __m128i sumLeft = _mm_add_epi16(left, _mm_srli_si128(left, 8));
                const __m128i sumRight = _mm_add_epi16(right, _mm_srli_si128(right, 8));
                const __m128i avg = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(sumLeft, sumRight), two), 2);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(avg, zero));
            }
        }
#endif
        // Does the column left over by the paired steps, or the whole row without SSE2. For a
        // source one pixel wide, x0 and x1 are both 0.
        for (; x < w; ++x) {
            int x0 = std::min(src.width_ - 1, x * 2), x1 = std::min(src.width_ - 1, x * 2 + 1);
            uint32_t p[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
            uint32_t v = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Starting at 2 rounds the average: 10, 10, 11 and 11 give 44 / 4 = 11.
                uint32_t sum = 2;
                for (uint32_t q : p) sum += (q >> shift) & 255u;
                v |= (sum / 4) << shift;
            }
            out[x] = v;
        }
    }
}

void PixelBuffer::Resample(const PixelBuffer& src, PixelBuffer& dst) {
    if (dst.empty()) return;
    if (src.empty()) {
        dst.Fill(0);
        return;
    }
    // Halve first while the source is at least twice the target: bilinear alone would skip texels.
    const PixelBuffer* from = &src;
    // Two buffers take turns, as HalveInto cannot write over its source. Going from 1000x1000 to
    // 200x200 passes through 500 and 250, then stops because 250 is below 400.
    PixelBuffer halves[2];
    int which = 0;
    while (from->width_ >= dst.width_ * 2 && from->height_ >= dst.height_ * 2 && from->width_ > 1 && from->height_ > 1) {
        HalveInto(*from, halves[which]);
        from = &halves[which];
        which ^= 1;
    }
    if (from->width_ == dst.width_ && from->height_ == dst.height_) {
        std::copy(from->data(), from->data() + from->stored(), dst.data());
        return;
    }
    const float sx = static_cast<float>(from->width_) / static_cast<float>(dst.width_);
    const float sy = static_cast<float>(from->height_) / static_cast<float>(dst.height_);
    for (int y = 0; y < dst.height_; ++y) {
        // Maps pixel centres, not corners: from 3 rows to 2, y = 0 lands at 0.5 * 1.5 - 0.5 =
        // 0.25. The clamp repeats edge rows when enlarging, where the result can fall below 0.
        float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(from->height_ - 1));
        int y0 = static_cast<int>(fy);
        int y1 = std::min(y0 + 1, from->height_ - 1);
        // The weight is in 256ths, so 0.25 becomes 64.
        uint32_t wy = static_cast<uint32_t>((fy - static_cast<float>(y0)) * 256.0f);
        const uint32_t* r0 = from->row(y0);
        const uint32_t* r1 = from->row(y1);
        uint32_t* out = dst.row(y);
        for (int x = 0; x < dst.width_; ++x) {
            float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(from->width_ - 1));
            int x0 = static_cast<int>(fx);
            int x1 = std::min(x0 + 1, from->width_ - 1);
            uint32_t wx = static_cast<uint32_t>((fx - static_cast<float>(x0)) * 256.0f);
            uint32_t v = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t a = (r0[x0] >> shift) & 255u, b = (r0[x1] >> shift) & 255u;
                uint32_t c = (r1[x0] >> shift) & 255u, d = (r1[x1] >> shift) & 255u;
                uint32_t top = a * (256 - wx) + b * wx;
                uint32_t bottom = c * (256 - wx) + d * wx;
                // Two weights of 256 scale the sum by 65536; adding 32768 rounds before the shift.
                // The largest sum, 255 * 65536 + 32768, fits in 32 bits.
                v |= (((top * (256 - wy) + bottom * wy) + 32768u) >> 16) << shift;
            }
            out[x] = v;
        }
    }
}

}  // namespace engine
