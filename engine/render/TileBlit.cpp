// The pixel loops run for every frame of every headless test; keep them optimised in debug builds too.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__OPTIMIZE__)
#pragma GCC optimize("O2")
#endif

#include "engine/render/TileBlit.h"
#include "engine/render/RasterPlane.h"
#include "engine/render/SpanVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Texture.h"

namespace engine {
namespace {

// The set-up below repeats the rasterizer's own arithmetic step for step (the same float expressions in the same
// order, the planes shared with it), since the taps, and so the pixels, depend on every bit of it.

uint16_t Multiplier(float v) { return static_cast<uint16_t>(std::clamp(v, 0.0f, 1.0f) * 256.0f + 0.5f); }

// The blend of a pixel from its two filtered columns, in plain integers: across by the weight, times the colour,
// then "over" (or stored), rounded as the rasterizer's lanes round.
template <bool Colour, bool Blend>
inline uint32_t Pixel(uint64_t l, uint64_t r, uint32_t w, const uint16_t* mul, uint32_t d) {
    uint32_t lanes[4];
    for (int c = 0; c < 4; ++c) {
        const uint32_t a = static_cast<uint32_t>(l >> (16 * c)) & 0xFFFFu;
        const uint32_t b = static_cast<uint32_t>(r >> (16 * c)) & 0xFFFFu;
        uint32_t p = ((a * (256u - w) + b * w) & 0xFFFFu) >> 8;
        if constexpr (Colour) p = ((p * mul[c]) & 0xFFFFu) >> 8;
        lanes[c] = p;
    }
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        uint32_t p = lanes[c];
        if constexpr (Blend) {
            const uint32_t x = ((d >> (8 * c)) & 255u) * (255u - lanes[3]);
            p += ((x + 128u + (x >> 8)) & 0xFFFFu) >> 8;
        }
        out |= std::min(p, 255u) << (8 * c);
    }
    return out;
}

template <bool Colour, bool Blend>
void BlendRowPlain(const uint64_t* column, const int32_t* left, const int16_t* weight, int n, int step,
                   const uint16_t* mul, uint32_t* dst) {
    for (int k = 0; k < n; ++k) {
        const uint64_t l = column[left[k]], r = column[left[k] + step];
        if (Blend && (l | r) == 0) continue;  // a clear pixel leaves the destination as it is
        dst[k] = Pixel<Colour, Blend>(l, r, static_cast<uint32_t>(weight[k]), mul, dst[k]);
    }
}

#if defined(BRAMBLIX_AVX2_SPANS)
// A row eight pixels at a time. left and weight have room up to a multiple of eight past n (their last entry
// repeated): the last pixels go through the same lanes on a copy. (The rasterizer's taps have room for only three
// past n, so it ends a row four wide instead; both round alike.)
template <bool Colour, bool Blend>
__attribute__((target("avx2"))) void BlendRow8(const uint64_t* column, const int32_t* left, const int16_t* weight,
                                                int n, int step, const uint16_t* mulLanes, uint32_t* dst) {
    const __m256i mul = spanvec::ColourLanes8(mulLanes[0], mulLanes[1], mulLanes[2], mulLanes[3]);
    const int k = spanvec::BlendEights<Colour, Blend>(column, left, weight, n, step, mul, dst);
    if (k < n) {
        const __m256i some = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        alignas(32) uint32_t rest[8] = {};
        if constexpr (Blend) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(rest),
                               _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + k), some));
        }
        spanvec::BlendEight<Colour, Blend>(column, left + k, weight + k, step, mul, rest);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + k), some,
                               _mm256_load_si256(reinterpret_cast<const __m256i*>(rest)));
    }
}
#endif

using BlendFn = void (*)(const uint64_t*, const int32_t*, const int16_t*, int, int, const uint16_t*, uint32_t*);

template <bool Colour, bool Blend>
BlendFn PickFor() {
#if defined(BRAMBLIX_AVX2_SPANS)
    if (spanvec::HasAvx2()) return &BlendRow8<Colour, Blend>;
#endif
    return &BlendRowPlain<Colour, Blend>;
}

BlendFn Pick(bool colour, bool blend) {
    if (colour) return blend ? PickFor<true, true>() : PickFor<true, false>();
    return blend ? PickFor<false, true>() : PickFor<false, false>();
}

// Texel rows filtered vertically, kept for the rest of a fill by their texture, rows and weight, over the columns
// a tile read: the tiles of the same art along a row of the screen read the same ones. Each thread keeps its own; a
// new fill starts afresh (the textures may have changed in between).
struct FilteredRows {
    static constexpr int kSlots = 1024;  // a power of two
    struct Slot {
        uint64_t fill = 0;
        const uint32_t* texels = nullptr;
        int upper = 0, weight = 0, first = 0, last = -1;
        std::vector<uint64_t> columns;  // columns[0] is texel column `first`
    };
    uint64_t fill = 0;
    std::vector<Slot> slots = std::vector<Slot>(kSlots);
};

FilteredRows& Kept() {
    static thread_local FilteredRows kept;
    return kept;
}

}  // namespace

void TileBlit::Clear() {
    quads_.clear();
    left_.clear();
    weight_.clear();
    rows_.clear();
}

void TileBlit::Truncate(size_t count) {
    if (count >= quads_.size()) return;
    const Quad& q = quads_[count];
    left_.resize(q.columnsAt);
    weight_.resize(q.columnsAt);
    rows_.resize(q.rowsAt);
    quads_.resize(count);
}

bool TileBlit::Add(int targetWidth, int targetHeight, const RasterVertex quad[4], const RasterState& st) {
    const RasterVertex &a = quad[0], &b = quad[1], &c = quad[2], &d = quad[3];
    const Texture* texture = st.texture;
    if (!texture || st.blend != BlendMode::Alpha || st.repeat) return false;
    if (st.addColor.r > 0.0f || st.addColor.g > 0.0f || st.addColor.b > 0.0f) return false;
    // Upright: edges along the rows and columns, u changing only along the rows and v only down the columns, one
    // colour. The rasterizer then draws the quad in one piece whose texture coordinates follow the same rule.
    if (!(a.y == b.y && c.y == d.y && a.x == d.x && b.x == c.x && a.v == b.v && c.v == d.v && a.u == d.u &&
          b.u == c.u && a.color == b.color && a.color == c.color && a.color == d.color)) {
        return false;
    }
    if (texture->empty()) return true;
    if (targetWidth <= 0 || targetHeight <= 0) return true;
    const int cx0 = std::max(0, st.clipX0), cy0 = std::max(0, st.clipY0);
    const int cx1 = std::min(targetWidth, st.clipX1), cy1 = std::min(targetHeight, st.clipY1);
    if (cx0 >= cx1 || cy0 >= cy1) return true;
    const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return true;
    const float minY = std::min(a.y, c.y), maxY = std::max(a.y, c.y);
    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    if (!std::isfinite(minX + maxX + minY + maxY)) return true;
    // Far off the target the general path copes; the integers below would not.
    if (std::fabs(minX) > 1e7f || std::fabs(maxX) > 1e7f || std::fabs(minY) > 1e7f || std::fabs(maxY) > 1e7f) {
        return false;
    }
    const int y0 = std::max(cy0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int y1 = std::min(cy1, static_cast<int>(std::ceil(maxY - 0.5f)));
    if (y0 >= y1) return true;
    // Every row's centre crosses both upright edges (the rasterizer leaves out a row whose centre misses them).
    if (static_cast<float>(y0) + 0.5f < minY || static_cast<float>(y1 - 1) + 0.5f > maxY) return false;
    const int x0 = std::max(cx0, static_cast<int>(std::ceil(minX - 0.5f)));
    const int x1 = std::min(cx1, static_cast<int>(std::ceil(maxX - 0.5f)));
    if (x0 >= x1) return true;

    const float invDet = 1.0f / det;
    const RasterPlane pu = MakeRasterPlane(a, b, c, a.u, b.u, c.u, invDet);
    const RasterPlane pv = MakeRasterPlane(a, b, c, a.v, b.v, c.v, invDet);
    if (pu.dy != 0.0f || pv.dx != 0.0f) return false;
    // The mip whose texels are about one screen pixel.
    const float fw = static_cast<float>(texture->width()), fh = static_cast<float>(texture->height());
    const float sx = std::hypot(pu.dx * fw, pv.dx * fh), sy = std::hypot(pu.dy * fw, pv.dy * fh);
    const float rho = std::max(sx, sy);
    int level = 0;
    if (rho > 1.5f && std::isfinite(rho)) level = std::min(static_cast<int>(std::log2(rho / 1.5f)) + 1, 15);
    const PixelBuffer& mip = texture->Mip(level);
    if (mip.empty()) return true;

    Quad q;
    const float alpha = std::clamp(a.color.a, 0.0f, 1.0f);
    q.mul[0] = Multiplier(a.color.b * alpha);
    q.mul[1] = Multiplier(a.color.g * alpha);
    q.mul[2] = Multiplier(a.color.r * alpha);
    q.mul[3] = Multiplier(alpha);
    if (q.mul[3] == 0) return true;
    q.white = q.mul[0] == 256 && q.mul[1] == 256 && q.mul[2] == 256 && q.mul[3] == 256;
    q.opaque = q.mul[3] == 256 && texture->opaque();
    const bool bilinear = st.filter == FilterMode::Bilinear;
    const int tw = mip.width(), th = mip.height();
    const float ftw = static_cast<float>(tw), fth = static_cast<float>(th);
    const int64_t dudx = static_cast<int64_t>(pu.dx * ftw * 65536.0f);
    if (static_cast<int64_t>(-pv.dx * fth * 65536.0f) != 0) return false;
    const int64_t W = static_cast<int64_t>(tw) << 16, H = static_cast<int64_t>(th) << 16;
    int64_t loU = 0, hiU = W - 1, loV = 0, hiV = H - 1;
    if (bilinear) {
        loU = std::min<int64_t>(0x8000, W - 0x8000);
        hiU = std::max(loU, W - 0x8000 - 1);
        loV = std::min<int64_t>(0x8000, H - 0x8000);
        hiV = std::max(loV, H - 0x8000 - 1);
        q.stepX = tw > 1 ? 1 : 0;
        q.stepY = th > 1 ? 1 : 0;
    }
    const double fixedU = static_cast<double>(ftw) * 65536.0, fixedV = static_cast<double>(fth) * 65536.0;
    const float xc = static_cast<float>(x0) + 0.5f;

    q.x0 = x0;
    q.x1 = x1;
    q.y0 = y0;
    q.y1 = y1;
    q.texels = mip.data();
    q.texelWidth = tw;
    // Along the rows: the taps of each pixel, stepped from the row's first as the span loops step them.
    const int n = x1 - x0;
    const size_t padded = (static_cast<size_t>(n) + 7) & ~size_t{7};
    q.columnsAt = left_.size();
    left_.resize(q.columnsAt + padded);
    weight_.resize(q.columnsAt + padded);
    int32_t* left = left_.data() + q.columnsAt;
    int16_t* weight = weight_.data() + q.columnsAt;
    int64_t u = static_cast<int64_t>(static_cast<double>(pu.At(xc, static_cast<float>(y0) + 0.5f, a.x, a.y)) * fixedU);
    // The nearest texel is a bilinear tap half a texel on with no weight.
    const int64_t half = bilinear ? 0x8000 : 0;
    for (int k = 0; k < n; ++k, u += dudx) {
        const int64_t cu = std::clamp(u, loU, hiU) - half;
        left[k] = static_cast<int32_t>(cu >> 16);
        weight[k] = static_cast<int16_t>(bilinear ? (cu >> 8) & 255 : 0);
    }
    for (size_t k = static_cast<size_t>(n); k < padded; ++k) {
        left[k] = left[n - 1];
        weight[k] = weight[n - 1];
    }
    // Clamped coordinates step one way, so the ends hold the extreme columns.
    q.first = std::min(left[0], left[n - 1]);
    q.last = std::max(left[0], left[n - 1]) + q.stepX;
    for (size_t k = 0; k < padded; ++k) left[k] -= q.first;
    // Down the columns: each row's texel rows and weight.
    q.rowsAt = rows_.size();
    rows_.resize(q.rowsAt + static_cast<size_t>(y1 - y0));
    for (int y = y0; y < y1; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        const int64_t v = static_cast<int64_t>((1.0 - static_cast<double>(pv.At(xc, yc, a.x, a.y))) * fixedV);
        const int64_t cv = std::clamp(v, loV, hiV) - half;
        RowTap& t = rows_[q.rowsAt + static_cast<size_t>(y - y0)];
        t.upper = static_cast<int32_t>(cv >> 16);
        t.weight = static_cast<int32_t>(bilinear ? (cv >> 8) & 255 : 0);
    }
    quads_.push_back(q);
    return true;
}

void TileBlit::Fill(PixelBuffer& target, int rowBegin, int rowEnd) const {
    FilteredRows& kept = Kept();
    ++kept.fill;
    rowBegin = std::max(rowBegin, 0);
    rowEnd = std::min(rowEnd, target.height());
    for (const Quad& q : quads_) {
        const int yBegin = std::max(q.y0, rowBegin), yEnd = std::min(q.y1, rowEnd);
        if (yBegin >= yEnd) continue;
        const BlendFn blend = Pick(!q.white, !q.opaque);
        const int32_t* left = left_.data() + q.columnsAt;
        const int16_t* weight = weight_.data() + q.columnsAt;
        const int n = q.x1 - q.x0;
        const uintptr_t key = reinterpret_cast<uintptr_t>(q.texels) >> 4;
        for (int y = yBegin; y < yEnd; ++y) {
            const RowTap& t = rows_[q.rowsAt + static_cast<size_t>(y - q.y0)];
            const size_t at = (key * 0x9E3779B1u + static_cast<uintptr_t>(t.upper) * 263u +
                               static_cast<uintptr_t>(t.weight)) & (FilteredRows::kSlots - 1);
            FilteredRows::Slot& slot = kept.slots[at];
            if (slot.fill != kept.fill || slot.texels != q.texels || slot.upper != t.upper ||
                slot.weight != t.weight || slot.first > q.first || slot.last < q.last) {
                const uint32_t* r0 = q.texels + static_cast<size_t>(t.upper) * static_cast<size_t>(q.texelWidth);
                const uint32_t* r1 = r0 + static_cast<size_t>(q.stepY) * static_cast<size_t>(q.texelWidth);
                slot.columns.resize(static_cast<size_t>(q.last - q.first + 1));
                spanvec::FilterColumns(r0, r1, q.first, q.last, t.weight, slot.columns.data());
                slot.fill = kept.fill;
                slot.texels = q.texels;
                slot.upper = t.upper;
                slot.weight = t.weight;
                slot.first = q.first;
                slot.last = q.last;
            }
            const uint64_t* columns = slot.columns.data() + (q.first - slot.first);
            blend(columns, left, weight, n, q.stepX, q.mul, target.row(y) + q.x0);
        }
    }
}

}  // namespace engine
