// The pixel loops run for every frame of every headless test; keep them optimised in debug builds too.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__OPTIMIZE__)
#pragma GCC optimize("O2")
#endif

#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RasterPlane.h"
#include "engine/render/SpanVectors.h"

namespace engine {
namespace {

using spanvec::FilterColumns;
#if defined(BRAMBLIX_AVX2_SPANS)
using spanvec::HasAvx2;
using spanvec::Over8;
#endif

enum class ColorMode { White, Uniform, Varying };

constexpr uint32_t kLow = 0x00FF00FFu;

inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t iw = 256u - w;
    uint32_t rb = (((a & kLow) * iw + (b & kLow) * w) >> 8) & kLow;
    uint32_t ag = (((a >> 8) & kLow) * iw + ((b >> 8) & kLow) * w) & 0xFF00FF00u;
    return rb | ag;
}

// The four taps of a bilinear sample blended by weights 0..256 (vertically, then across).
inline uint32_t Bilerp(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t wx, uint32_t wy) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t00)),
                                                       _mm_cvtsi32_si128(static_cast<int>(t10))), zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t01)),
                                                          _mm_cvtsi32_si128(static_cast<int>(t11))), zero);
    const short iwy = static_cast<short>(256 - wy), swy = static_cast<short>(wy);
    __m128i column = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(iwy)),
                                                  _mm_mullo_epi16(bottom, _mm_set1_epi16(swy))), 8);
    const short iwx = static_cast<short>(256 - wx), swx = static_cast<short>(wx);
    __m128i weighted = _mm_mullo_epi16(column, _mm_set_epi16(swx, swx, swx, swx, iwx, iwx, iwx, iwx));
    __m128i sum = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
#else
    return Lerp2(Lerp2(t00, t01, wy), Lerp2(t10, t11, wy), wx);
#endif
}

inline uint32_t Over(uint32_t d, uint32_t s) {
    uint32_t ia = 255u - (s >> 24);
    uint32_t rb = (d & kLow) * ia;
    rb = ((rb + 0x00800080u + ((rb >> 8) & kLow)) >> 8) & kLow;
    uint32_t ag = ((d >> 8) & kLow) * ia;
    ag = (ag + 0x00800080u + ((ag >> 8) & kLow)) & 0xFF00FF00u;
    return s + (rb | ag);
}

inline uint32_t AddSaturate(uint32_t d, uint32_t s) {
    uint32_t rb = (d & kLow) + (s & kLow);
    uint32_t ag = ((d >> 8) & kLow) + ((s >> 8) & kLow);
    rb = (rb | (((rb >> 8) & 0x00010001u) * 255u)) & kLow;
    ag = (ag | (((ag >> 8) & 0x00010001u) * 255u)) & kLow;
    return rb | (ag << 8);
}

// Multipliers in 0..256 for premultiplied output: a texel (premultiplied) times a plain colour.
struct Mul {
    uint32_t r = 256, g = 256, b = 256, a = 256;
};
inline Mul MulOf(const Color& c) {
    float a = std::clamp(c.a, 0.0f, 1.0f);
    auto k = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 256.0f + 0.5f); };
    return {k(c.r * a), k(c.g * a), k(c.b * a), k(a)};
}
inline uint32_t Modulate(uint32_t t, const Mul& m) {
    uint32_t a = ((t >> 24) * m.a) >> 8;
    uint32_t r = (((t >> 16) & 255u) * m.r) >> 8;
    uint32_t g = (((t >> 8) & 255u) * m.g) >> 8;
    uint32_t b = ((t & 255u) * m.b) >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}
// rgb += add * alpha, never past alpha (the flash tint of a premultiplied texel).
inline uint32_t AddTint(uint32_t p, const Mul& add) {
    uint32_t a = p >> 24;
    uint32_t r = std::min(a, ((p >> 16) & 255u) + ((add.r * a) >> 8));
    uint32_t g = std::min(a, ((p >> 8) & 255u) + ((add.g * a) >> 8));
    uint32_t b = std::min(a, (p & 255u) + ((add.b * a) >> 8));
    return (a << 24) | (r << 16) | (g << 8) | b;
}

struct Span {
    uint32_t* dst = nullptr;
    int count = 0;
    // Texel coordinates in 16.16 fixed point (rows from the top).
    int64_t u = 0, v = 0, dudx = 0, dvdx = 0;
    const uint32_t* tex = nullptr;
    int tw = 0, th = 0;
    // Clamp: the coordinate range that keeps every tap inside; Repeat: the texture size in fixed point.
    int64_t loU = 0, hiU = 0, loV = 0, hiV = 0, wrapU = 1, wrapV = 1;
    int stepX = 1, stepY = 1;
    Mul mul;
    Mul add;
    // Varying colour: plain rgba and their steps.
    float r = 0, g = 0, b = 0, a = 0, drdx = 0, dgdx = 0, dbdx = 0, dadx = 0;
    uint32_t fill = 0;  // a clear's value
};

// Texel coordinates arrive already clamped (Clamp) or wrapped into the texture (Repeat) by RunSpan.
template <bool Textured, bool Bilinear, bool Repeat>
inline uint32_t Fetch(const Span& s, int64_t u, int64_t v) {
    if constexpr (!Textured) {
        (void)s;
        (void)u;
        (void)v;
        return 0xFFFFFFFFu;
    } else if constexpr (Bilinear) {
        int64_t fu = u - 0x8000, fv = v - 0x8000;
        int xa, xb, ya, yb;
        if constexpr (Repeat) {
            if (fu < 0) fu += s.wrapU;
            if (fv < 0) fv += s.wrapV;
            xa = static_cast<int>(fu >> 16);
            ya = static_cast<int>(fv >> 16);
            xb = xa + 1 == s.tw ? 0 : xa + 1;
            yb = ya + 1 == s.th ? 0 : ya + 1;
        } else {
            xa = static_cast<int>(fu >> 16);
            ya = static_cast<int>(fv >> 16);
            xb = xa + s.stepX;
            yb = ya + s.stepY;
        }
        uint32_t wx = static_cast<uint32_t>((fu >> 8) & 255), wy = static_cast<uint32_t>((fv >> 8) & 255);
        const uint32_t* r0 = s.tex + static_cast<size_t>(ya) * static_cast<size_t>(s.tw);
        const uint32_t* r1 = s.tex + static_cast<size_t>(yb) * static_cast<size_t>(s.tw);
        uint32_t t00 = r0[xa], t10 = r0[xb], t01 = r1[xa], t11 = r1[xb];
        if ((t00 | t10 | t01 | t11) == 0) return 0;
        return Bilerp(t00, t10, t01, t11, wx, wy);
    } else {
        int x = static_cast<int>(u >> 16), y = static_cast<int>(v >> 16);
        return s.tex[static_cast<size_t>(y) * static_cast<size_t>(s.tw) + static_cast<size_t>(x)];
    }
}

template <bool Textured, bool Bilinear, bool Repeat, ColorMode CM, bool HasAdd, BlendMode Blend>
void RunSpan(const Span& s) {
    uint32_t* dst = s.dst;
    int64_t u = s.u, v = s.v;
    float r = s.r, g = s.g, b = s.b, a = s.a;
    for (int i = 0; i < s.count; ++i) {
        uint32_t p;
        if constexpr (!Textured) {
            p = 0xFFFFFFFFu;
        } else if constexpr (Repeat) {
            p = Fetch<Textured, Bilinear, Repeat>(s, u, v);
            u += s.dudx;
            v += s.dvdx;
            while (u >= s.wrapU) u -= s.wrapU;
            while (u < 0) u += s.wrapU;
            while (v >= s.wrapV) v -= s.wrapV;
            while (v < 0) v += s.wrapV;
        } else {
            p = Fetch<Textured, Bilinear, Repeat>(s, std::clamp(u, s.loU, s.hiU), std::clamp(v, s.loV, s.hiV));
            u += s.dudx;
            v += s.dvdx;
        }
        if constexpr (CM == ColorMode::Varying) {
            Mul m = MulOf(Color{r, g, b, a});
            r += s.drdx;
            g += s.dgdx;
            b += s.dbdx;
            a += s.dadx;
            if (p != 0) p = Modulate(p, m);
        } else if constexpr (CM == ColorMode::Uniform) {
            if (p != 0) p = Modulate(p, s.mul);
        }
        if constexpr (HasAdd) {
            if (p != 0) p = AddTint(p, s.add);
        }
        if constexpr (Blend == BlendMode::Opaque) {
            dst[i] = p;
        } else if constexpr (Blend == BlendMode::Additive) {
            if (p != 0) dst[i] = AddSaturate(dst[i], p);
        } else {
            if (p == 0) continue;
            dst[i] = (p >> 24) == 255u ? p : Over(dst[i], p);
        }
    }
}

using SpanFn = void (*)(const Span&);

void RunFill(const Span& s) { std::fill(s.dst, s.dst + s.count, s.fill); }

#if defined(__SSE2__)
// The bilinear loop four pixels at a time: the taps and weights are worked out per pixel exactly as Fetch does,
// then the filter, the colour and the blend run on all four at once in 16-bit lanes. Every step rounds as the
// one-pixel loop does, so both give the same pixels (the span test compares them). An "over" with a clear source
// leaves the destination as it is and an opaque source replaces it, so the blend needs no per-pixel branch.
inline __m128i Filter2(__m128i t00, __m128i t10, __m128i t01, __m128i t11, __m128i wx, __m128i wy) {
    const __m128i full = _mm_set1_epi16(256);
    const __m128i iwy = _mm_sub_epi16(full, wy), iwx = _mm_sub_epi16(full, wx);
    __m128i left = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t00, iwy), _mm_mullo_epi16(t01, wy)), 8);
    __m128i right = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t10, iwy), _mm_mullo_epi16(t11, wy)), 8);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, iwx), _mm_mullo_epi16(right, wx)), 8);
}

// d * (255 - alpha of s) / 255 + s on two pixels in 16-bit lanes, rounded as Over rounds.
inline __m128i Over2(__m128i d, __m128i s) {
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    __m128i x = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
    x = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_srli_epi16(x, 8)), 8);
    return _mm_add_epi16(x, s);
}

template <bool Repeat, ColorMode CM, BlendMode Blend>
void RunBilinearSpan4(const Span& s) {
    static_assert(CM != ColorMode::Varying && Blend != BlendMode::Additive);
    uint32_t* dst = s.dst;
    int64_t u = s.u, v = s.v;
    const __m128i zero = _mm_setzero_si128();
    const __m128i mul = _mm_set_epi16(static_cast<short>(s.mul.a), static_cast<short>(s.mul.r),
                                      static_cast<short>(s.mul.g), static_cast<short>(s.mul.b),
                                      static_cast<short>(s.mul.a), static_cast<short>(s.mul.r),
                                      static_cast<short>(s.mul.g), static_cast<short>(s.mul.b));
    int i = 0;
    for (; i + 4 <= s.count; i += 4) {
        uint32_t t00[4], t10[4], t01[4], t11[4];
        short wx[4], wy[4];
        uint32_t any = 0;
        for (int k = 0; k < 4; ++k) {
            int64_t fu, fv;
            int xa, xb, ya, yb;
            if constexpr (Repeat) {
                fu = u - 0x8000;
                fv = v - 0x8000;
                if (fu < 0) fu += s.wrapU;
                if (fv < 0) fv += s.wrapV;
                xa = static_cast<int>(fu >> 16);
                ya = static_cast<int>(fv >> 16);
                xb = xa + 1 == s.tw ? 0 : xa + 1;
                yb = ya + 1 == s.th ? 0 : ya + 1;
                u += s.dudx;
                v += s.dvdx;
                while (u >= s.wrapU) u -= s.wrapU;
                while (u < 0) u += s.wrapU;
                while (v >= s.wrapV) v -= s.wrapV;
                while (v < 0) v += s.wrapV;
            } else {
                fu = std::clamp(u, s.loU, s.hiU) - 0x8000;
                fv = std::clamp(v, s.loV, s.hiV) - 0x8000;
                xa = static_cast<int>(fu >> 16);
                ya = static_cast<int>(fv >> 16);
                xb = xa + s.stepX;
                yb = ya + s.stepY;
                u += s.dudx;
                v += s.dvdx;
            }
            const uint32_t* r0 = s.tex + static_cast<size_t>(ya) * static_cast<size_t>(s.tw);
            const uint32_t* r1 = s.tex + static_cast<size_t>(yb) * static_cast<size_t>(s.tw);
            t00[k] = r0[xa];
            t10[k] = r0[xb];
            t01[k] = r1[xa];
            t11[k] = r1[xb];
            wx[k] = static_cast<short>((fu >> 8) & 255);
            wy[k] = static_cast<short>((fv >> 8) & 255);
            any |= t00[k] | t10[k] | t01[k] | t11[k];
        }
        // Four clear pixels of a sprite's empty margin leave the destination as it is.
        if (any == 0 && Blend == BlendMode::Alpha) continue;
        auto four = [](const uint32_t* q) {
            return _mm_set_epi32(static_cast<int>(q[3]), static_cast<int>(q[2]), static_cast<int>(q[1]),
                                 static_cast<int>(q[0]));
        };
        const __m128i a00 = four(t00), a10 = four(t10), a01 = four(t01), a11 = four(t11);
        // Lanes 0-3 take the first pixel's weight, lanes 4-7 the second's.
        auto spread = [](short w0, short w1) {
            __m128i w = _mm_cvtsi32_si128(static_cast<uint16_t>(w0) | (static_cast<int>(static_cast<uint16_t>(w1)) << 16));
            w = _mm_unpacklo_epi16(w, w);
            return _mm_unpacklo_epi32(w, w);
        };
        const __m128i wxLo = spread(wx[0], wx[1]), wxHi = spread(wx[2], wx[3]);
        const __m128i wyLo = spread(wy[0], wy[1]), wyHi = spread(wy[2], wy[3]);
        __m128i lo = Filter2(_mm_unpacklo_epi8(a00, zero), _mm_unpacklo_epi8(a10, zero), _mm_unpacklo_epi8(a01, zero),
                             _mm_unpacklo_epi8(a11, zero), wxLo, wyLo);
        __m128i hi = Filter2(_mm_unpackhi_epi8(a00, zero), _mm_unpackhi_epi8(a10, zero), _mm_unpackhi_epi8(a01, zero),
                             _mm_unpackhi_epi8(a11, zero), wxHi, wyHi);
        if constexpr (CM == ColorMode::Uniform) {
            lo = _mm_srli_epi16(_mm_mullo_epi16(lo, mul), 8);
            hi = _mm_srli_epi16(_mm_mullo_epi16(hi, mul), 8);
        }
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if constexpr (Blend == BlendMode::Alpha) {
            const __m128i d = _mm_loadu_si128(out);
            lo = Over2(_mm_unpacklo_epi8(d, zero), lo);
            hi = Over2(_mm_unpackhi_epi8(d, zero), hi);
        }
        _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
    }
    if (i < s.count) {
        Span rest = s;
        rest.dst = dst + i;
        rest.count = s.count - i;
        rest.u = u;
        rest.v = v;
        RunSpan<true, true, Repeat, CM, false, Blend>(rest);
    }
}

inline __m128i MulLanes(const Mul& m) {
    return _mm_set_epi16(static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g),
                         static_cast<short>(m.b), static_cast<short>(m.a), static_cast<short>(m.r),
                         static_cast<short>(m.g), static_cast<short>(m.b));
}

#if defined(BRAMBLIX_AVX2_SPANS)
// BlendColumns eight pixels at a time where the processor has AVX2: the same lanes, the same rounding.
template <ColorMode CM, BlendMode Blend>
__attribute__((target("avx2"))) int BlendColumns8(const uint64_t* column, const int* left, const short* weight, int n,
                                                    int step, const Mul& m, uint32_t* dst) {
    return spanvec::BlendEights<CM == ColorMode::Uniform, Blend == BlendMode::Alpha>(
        column, left, weight, n, step, spanvec::ColourLanes8(m.b, m.g, m.r, m.a), dst);
}
#endif

// The left column and weight of the taps of n pixels along a row, from u stepping by dudx: clamped into
// [lo, hi] (a clamped texture), or wrapped into [0, wrap) (a repeating one, u already in it). Both give what
// stepping one pixel at a time gives; where the processor has AVX2 and the coordinates fit 32-bit lanes, eight
// pixels are worked out at once.
#if defined(BRAMBLIX_AVX2_SPANS)
__attribute__((target("avx2"))) inline void StoreTaps8(__m256i fu, int* left, short* weight) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(left), _mm256_srai_epi32(fu, 16));
    const __m256i w = _mm256_and_si256(_mm256_srli_epi32(fu, 8), _mm256_set1_epi32(255));
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(w, w), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(weight), _mm256_castsi256_si128(packed));
}

__attribute__((target("avx2"))) int ClampedTaps8(int64_t u, int64_t dudx, int n, int64_t lo, int64_t hi, int* left,
                                                   short* weight) {
    const __m256i step = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                            _mm256_set1_epi32(static_cast<int>(dudx)));
    const __m256i loV = _mm256_set1_epi32(static_cast<int>(lo)), hiV = _mm256_set1_epi32(static_cast<int>(hi));
    const __m256i half = _mm256_set1_epi32(0x8000);
    int k = 0;
    for (; k + 8 <= n; k += 8, u += 8 * dudx) {
        const __m256i t = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)), step);
        StoreTaps8(_mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(t, loV), hiV), half), left + k, weight + k);
    }
    return k;
}

__attribute__((target("avx2"))) int RepeatTaps8(int64_t& u, int64_t dudx, int n, int64_t wrap, int* left,
                                                  short* weight) {
    const __m256i step = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                            _mm256_set1_epi32(static_cast<int>(dudx)));
    const __m256i wrapV = _mm256_set1_epi32(static_cast<int>(wrap)), last = _mm256_set1_epi32(static_cast<int>(wrap - 1));
    const __m256i half = _mm256_set1_epi32(0x8000), zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i t = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)), step);
        for (;;) {
            const __m256i over = _mm256_cmpgt_epi32(t, last), under = _mm256_cmpgt_epi32(zero, t);
            if (_mm256_testz_si256(_mm256_or_si256(over, under), _mm256_or_si256(over, under))) break;
            t = _mm256_add_epi32(t, _mm256_sub_epi32(_mm256_and_si256(under, wrapV), _mm256_and_si256(over, wrapV)));
        }
        __m256i fu = _mm256_sub_epi32(t, half);
        fu = _mm256_add_epi32(fu, _mm256_and_si256(_mm256_cmpgt_epi32(zero, fu), wrapV));
        StoreTaps8(fu, left + k, weight + k);
        u += 8 * dudx;
        while (u >= wrap) u -= wrap;
        while (u < 0) u += wrap;
    }
    return k;
}
#endif

inline void ClampedTaps(int64_t u, int64_t dudx, int n, int64_t lo, int64_t hi, int* left, short* weight) {
    int k = 0;
#if defined(BRAMBLIX_AVX2_SPANS)
    constexpr int64_t kFits = int64_t{1} << 29;
    const int64_t end = u + static_cast<int64_t>(n) * dudx;
    if (n >= 8 && HasAvx2() && std::abs(u) < kFits && std::abs(end) < kFits && std::abs(lo) < kFits &&
        std::abs(hi) < kFits && std::abs(dudx) < (int64_t{1} << 24)) {
        k = ClampedTaps8(u, dudx, n, lo, hi, left, weight);
        u += static_cast<int64_t>(k) * dudx;
    }
#endif
    for (; k < n; ++k, u += dudx) {
        const int64_t fu = std::clamp(u, lo, hi) - 0x8000;
        left[k] = static_cast<int>(fu >> 16);
        weight[k] = static_cast<short>((fu >> 8) & 255);
    }
}

// Returns u stepped past the n pixels (wrapped).
inline int64_t RepeatTaps(int64_t u, int64_t dudx, int n, int64_t wrap, int* left, short* weight) {
    int k = 0;
#if defined(BRAMBLIX_AVX2_SPANS)
    if (n >= 8 && HasAvx2() && wrap < (int64_t{1} << 28) && std::abs(dudx) < (int64_t{1} << 24)) {
        k = RepeatTaps8(u, dudx, n, wrap, left, weight);
    }
#endif
    for (; k < n; ++k) {
        int64_t fu = u - 0x8000;
        if (fu < 0) fu += wrap;
        left[k] = static_cast<int>(fu >> 16);
        weight[k] = static_cast<short>((fu >> 8) & 255);
        u += dudx;
        while (u >= wrap) u -= wrap;
        while (u < 0) u += wrap;
    }
    return u;
}

// Rows along which the texture coordinate v stays put (a quad standing upright on the screen): every pixel of the
// row reads the same two texel rows with the same weight, so the vertical half of the filter is worked out once
// per texel column and each pixel only blends two neighbouring columns. The filter rounds vertically first, then
// across, so the columns are exactly the intermediate values of the other loops, and so are the pixels.

// Two pixels (each four 16-bit lanes) blended from their left and right columns by their weights (0..255), then
// the plain colour: the one blend step the column loops share.
template <ColorMode CM>
inline __m128i LerpPair(__m128i l, __m128i r, int w0, int w1, __m128i mul) {
    __m128i w = _mm_cvtsi32_si128(static_cast<int>(static_cast<uint16_t>(w0)) |
                                  (static_cast<int>(static_cast<uint16_t>(w1)) << 16));
    w = _mm_unpacklo_epi16(w, w);
    w = _mm_unpacklo_epi32(w, w);
    const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
    __m128i p = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(l, iw), _mm_mullo_epi16(r, w)), 8);
    if constexpr (CM == ColorMode::Uniform) p = _mm_srli_epi16(_mm_mullo_epi16(p, mul), 8);
    return p;
}

// n pixels from filtered columns: pixel k blends columns left[k] and left[k] + step by weight[k], then takes the
// colour and the blend. left and weight have room for three entries past n: the last pixels go through the same
// lanes on a copy, so they round as the others do.
template <ColorMode CM, BlendMode Blend>
inline void BlendColumns(const uint64_t* column, int* left, short* weight, int n, int step, const Mul& m,
                         uint32_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mul = MulLanes(m);
    auto lerp = [&](__m128i l, __m128i r, int k) { return LerpPair<CM>(l, r, weight[k], weight[k + 1], mul); };
    auto pair = [&](int k, bool right) {
        const int o = right ? step : 0;
        return _mm_set_epi64x(static_cast<long long>(column[left[k + 1] + o]), static_cast<long long>(column[left[k] + o]));
    };
    auto four = [&](int k, uint32_t* out) {
        const __m128i l0 = pair(k, false), r0 = pair(k, true), l1 = pair(k + 2, false), r1 = pair(k + 2, true);
        if constexpr (Blend == BlendMode::Alpha) {
            // Four clear pixels (a pattern's gaps, a sprite's margin) leave the destination as it is.
            const __m128i any = _mm_or_si128(_mm_or_si128(l0, r0), _mm_or_si128(l1, r1));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) return;
        }
        __m128i lo = lerp(l0, r0, k), hi = lerp(l1, r1, k + 2);
        if constexpr (Blend == BlendMode::Alpha) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
            lo = Over2(_mm_unpacklo_epi8(d, zero), lo);
            hi = Over2(_mm_unpackhi_epi8(d, zero), hi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
    };
    int k = 0;
#if defined(BRAMBLIX_AVX2_SPANS)
    if (HasAvx2()) k = BlendColumns8<CM, Blend>(column, left, weight, n, step, m, dst);
#endif
    for (; k + 4 <= n; k += 4) four(k, dst + k);
    if (k < n) {
        uint32_t rest[4] = {0, 0, 0, 0};
        for (int j = k; j < n; ++j) rest[j - k] = dst[j];
        for (int j = n; j < k + 4; ++j) {
            left[j] = left[n - 1];
            weight[j] = weight[n - 1];
        }
        four(k, rest);
        for (int j = k; j < n; ++j) dst[j] = rest[j - k];
    }
}


template <ColorMode CM, BlendMode Blend>
void RunBilinearRowSpan(const Span& s) {
    static_assert(CM != ColorMode::Varying && Blend != BlendMode::Additive);
    constexpr int kBlock = 64;  // pixels a pass; at most two texels a pixel keeps the columns under 2 * kBlock + 2
    const int64_t fv = std::clamp(s.v, s.loV, s.hiV) - 0x8000;
    const int ya = static_cast<int>(fv >> 16), yb = ya + s.stepY;
    const short wy = static_cast<short>((fv >> 8) & 255);
    const uint32_t* r0 = s.tex + static_cast<size_t>(ya) * static_cast<size_t>(s.tw);
    const uint32_t* r1 = s.tex + static_cast<size_t>(yb) * static_cast<size_t>(s.tw);
    const __m128i mul = MulLanes(s.mul);
    uint64_t column[2 * kBlock + 4];
    int left[kBlock + 4];
    short weight[kBlock + 4];
    uint32_t* dst = s.dst;
    int64_t u = s.u;
    for (int done = 0; done < s.count;) {
        const int n = std::min(kBlock, s.count - done);
        // Clamped coordinates move one way along the row, so the ends hold the extreme columns (the left taps
        // ClampedTaps gives them).
        const int end0 = static_cast<int>((std::clamp(u, s.loU, s.hiU) - 0x8000) >> 16);
        const int end1 = static_cast<int>(
            (std::clamp(u + static_cast<int64_t>(n - 1) * s.dudx, s.loU, s.hiU) - 0x8000) >> 16);
        const int first = std::min(end0, end1);
        const int last = std::max(end0, end1) + s.stepX;
        FilterColumns(r0, r1, first, last, wy, column);
        // Columns all alike (a gradient sky across its rows): blending two equal columns gives the column back
        // whatever the weight, so every pixel of the pass is the same.
        bool alike = true;
        for (int c = 1; c <= last - first && alike; ++c) alike = column[c] == column[0];
        uint32_t same = 0;
        if (alike) {
            __m128i p = _mm_set_epi64x(0, static_cast<long long>(column[0]));
            if constexpr (CM == ColorMode::Uniform) p = _mm_srli_epi16(_mm_mullo_epi16(p, mul), 8);
            same = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p, _mm_setzero_si128())));
        }
        if (alike && (Blend == BlendMode::Opaque || (same >> 24) == 255u)) {
            std::fill(dst, dst + n, same);
        } else if (!(alike && same == 0 && Blend == BlendMode::Alpha)) {
            ClampedTaps(u, s.dudx, n, s.loU, s.hiU, left, weight);
            for (int k = 0; k < n; ++k) left[k] -= first;
            BlendColumns<CM, Blend>(column, left, weight, n, s.stepX, s.mul, dst);
        }
        u += static_cast<int64_t>(n) * s.dudx;
        dst += n;
        done += n;
    }
}

// Repeating rows of constant v (patterns and ground laid over a whole layer): the columns a pass of pixels reads
// are filtered once, following the wrap, and the pixels blend columns as above. A pass that crosses the whole
// width filters it once for the span, with the first column again past the last.
//
// The whole width of a narrow texture is kept for the next spans too: a ground cut into narrow strips reads the
// same two rows of the same texture strip after strip. What is kept lasts for one fill of rows (every fill starts
// a new generation), so no texture can change under it.
struct KeptColumns {
    static constexpr int kWidest = 256;
    uint64_t generation = 0;
    const uint32_t* tex = nullptr;
    int tw = 0, ya = 0, yb = 0;
    short wy = 0;
    bool clear = false;  // every column is 0: an "over" leaves the row as it is
    uint64_t column[kWidest + 2];
};
uint64_t& FillGeneration() {
    static thread_local uint64_t generation = 1;
    return generation;
}
KeptColumns& Kept() {
    static thread_local KeptColumns kept;
    return kept;
}

// A short run of pixels over columns filtered across the whole width (the first again past the last): each pair of
// pixels takes its taps and weights as RepeatTaps does and blends as BlendColumns does, without their set-up, which
// costs more than the pixels of a narrow strip.
template <ColorMode CM, BlendMode Blend>
inline void BlendRepeatShort(const uint64_t* column, int64_t u, int64_t dudx, int64_t wrap, int n, const Mul& m,
                             uint32_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mul = MulLanes(m);
    auto tap = [&](int& left, int& weight) {
        int64_t fu = u - 0x8000;
        if (fu < 0) fu += wrap;
        left = static_cast<int>(fu >> 16);
        weight = static_cast<int>((fu >> 8) & 255);
        u += dudx;
        while (u >= wrap) u -= wrap;
        while (u < 0) u += wrap;
    };
    auto lerp = [&](__m128i l, __m128i r, int w0, int w1) { return LerpPair<CM>(l, r, w0, w1, mul); };
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        int l0, w0, l1, w1;
        tap(l0, w0);
        tap(l1, w1);
        const __m128i l = _mm_set_epi64x(static_cast<long long>(column[l1]), static_cast<long long>(column[l0]));
        const __m128i r = _mm_set_epi64x(static_cast<long long>(column[l1 + 1]), static_cast<long long>(column[l0 + 1]));
        __m128i p = lerp(l, r, w0, w1);
        uint32_t* out = dst + k;
        if constexpr (Blend == BlendMode::Alpha) {
            p = Over2(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)), zero), p);
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(p, zero));
    }
    if (k < n) {
        int l0, w0;
        tap(l0, w0);
        __m128i p = lerp(_mm_cvtsi64_si128(static_cast<long long>(column[l0])),
                         _mm_cvtsi64_si128(static_cast<long long>(column[l0 + 1])), w0, w0);
        if constexpr (Blend == BlendMode::Alpha) {
            p = Over2(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst[k])), zero), p);
        }
        dst[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p, zero)));
    }
}

template <ColorMode CM, BlendMode Blend>
void RunRepeatRowSpan(const Span& s) {
    static_assert(CM != ColorMode::Varying && Blend != BlendMode::Additive);
    constexpr int kBlock = 64, kWidest = 1024, kShortRun = 24;  // runs up to kShortRun pixels skip the set-up
    if (s.tw > kWidest) {
        RunBilinearSpan4<true, CM, Blend>(s);
        return;
    }
    int64_t fv = s.v - 0x8000;
    if (fv < 0) fv += s.wrapV;
    const int ya = static_cast<int>(fv >> 16), yb = ya + 1 == s.th ? 0 : ya + 1;
    const short wy = static_cast<short>((fv >> 8) & 255);
    const uint32_t* r0 = s.tex + static_cast<size_t>(ya) * static_cast<size_t>(s.tw);
    const uint32_t* r1 = s.tex + static_cast<size_t>(yb) * static_cast<size_t>(s.tw);
    uint64_t own[kWidest + 2];
    uint64_t* column = own;
    bool whole = false;  // column[] holds the whole width
    if (s.tw <= KeptColumns::kWidest) {
        KeptColumns& kept = Kept();
        if (kept.generation != FillGeneration() || kept.tex != s.tex || kept.tw != s.tw || kept.ya != ya ||
            kept.yb != yb || kept.wy != wy) {
            FilterColumns(r0, r1, 0, s.tw - 1, wy, kept.column);
            kept.column[s.tw] = kept.column[0];
            uint64_t any = 0;
            for (int c = 0; c < s.tw; ++c) any |= kept.column[c];
            kept.clear = any == 0;
            kept.generation = FillGeneration();
            kept.tex = s.tex;
            kept.tw = s.tw;
            kept.ya = ya;
            kept.yb = yb;
            kept.wy = wy;
        }
        column = kept.column;
        whole = true;
        if (Blend == BlendMode::Alpha && kept.clear) return;  // a clear row of a pattern
        if (s.count <= kShortRun) {
            BlendRepeatShort<CM, Blend>(column, s.u, s.dudx, s.wrapU, s.count, s.mul, s.dst);
            return;
        }
    }
    int left[kBlock + 4];
    short weight[kBlock + 4];
    uint32_t* dst = s.dst;
    int64_t u = s.u;
    for (int done = 0; done < s.count;) {
        const int n = std::min(kBlock, s.count - done);
        u = RepeatTaps(u, s.dudx, n, s.wrapU, left, weight);
        // The pass reads at most this many columns onwards from its first in the direction of travel.
        const int64_t reads = ((static_cast<int64_t>(n - 1) * std::abs(s.dudx)) >> 16) + 3;
        if (!whole && reads >= s.tw) {
            FilterColumns(r0, r1, 0, s.tw - 1, wy, column);
            column[s.tw] = column[0];
            whole = true;
        } else if (!whole) {
            const int c0 = s.dudx >= 0 ? left[0] : left[n - 1], m = static_cast<int>(reads);
            const int before = std::min(m, s.tw - c0);
            FilterColumns(r0, r1, c0, c0 + before - 1, wy, column);
            if (before < m) FilterColumns(r0, r1, 0, m - before - 1, wy, column + before);
            for (int k = 0; k < n; ++k) {
                left[k] -= c0;
                if (left[k] < 0) left[k] += s.tw;
            }
        }
        BlendColumns<CM, Blend>(column, left, weight, n, 1, s.mul, dst);
        dst += n;
        done += n;
    }
}

// A picture put down at one texel a pixel along the row, texel centres on pixel centres (a cached picture going
// back on the screen): the texels are the pixels, so the row is copied where they are opaque, left alone where
// they are clear and blended between, four at a time. Rows that would leave the texture clamp like the one-pixel
// loop does, so they take it.
template <BlendMode Blend>
void RunCopySpan(const Span& s) {
    static_assert(Blend != BlendMode::Additive);
    const int64_t last = s.u + static_cast<int64_t>(s.count - 1) * 0x10000;
    if (s.u < s.loU || last > s.hiU || s.v < s.loV || s.v > s.hiV) {
        RunSpan<true, false, false, ColorMode::White, false, Blend>(s);
        return;
    }
    const uint32_t* src = s.tex + static_cast<size_t>(s.v >> 16) * static_cast<size_t>(s.tw) +
                          static_cast<size_t>(s.u >> 16);
    uint32_t* dst = s.dst;
    if constexpr (Blend == BlendMode::Opaque) {
        std::copy(src, src + s.count, dst);
    } else {
        Rasterizer::LayRowOver(dst, src, s.count);
    }
}

#if defined(BRAMBLIX_AVX2_SPANS)
// The clamped bilinear loop eight pixels at a time where the processor has AVX2 (chosen at run time): the
// coordinates, clamps, weights and tap addresses are worked out in vector lanes and the taps gathered, then the
// filter, colour and blend run as in the four-pixel loop, with the same rounding.
#define BRAMBLIX_AVX2 __attribute__((target("avx2")))

BRAMBLIX_AVX2 inline __m256i Filter8(__m256i t00, __m256i t10, __m256i t01, __m256i t11, __m256i wx, __m256i wy) {
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i iwy = _mm256_sub_epi16(full, wy), iwx = _mm256_sub_epi16(full, wx);
    __m256i left = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t00, iwy), _mm256_mullo_epi16(t01, wy)), 8);
    __m256i right = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t10, iwy), _mm256_mullo_epi16(t11, wy)), 8);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(left, iwx), _mm256_mullo_epi16(right, wx)), 8);
}

template <ColorMode CM, BlendMode Blend>
BRAMBLIX_AVX2 void RunBilinearSpan8(const Span& s) {
    static_assert(CM != ColorMode::Varying && Blend != BlendMode::Additive);
    // Lane coordinates must stay far inside 32 bits: textures up to 4096 texels a side and steps under 256 texels a
    // pixel (after the mip choice steps are about one texel); anything else goes four wide.
    constexpr int64_t kFar = int64_t{1} << 30;
    if (s.tw > 4096 || s.th > 4096 || std::abs(s.dudx) > (int64_t{1} << 24) || std::abs(s.dvdx) > (int64_t{1} << 24)) {
        RunBilinearSpan4<false, CM, Blend>(s);
        return;
    }
    uint32_t* dst = s.dst;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i du = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(s.dudx)));
    const __m256i dv = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(s.dvdx)));
    const __m256i loU = _mm256_set1_epi32(static_cast<int>(s.loU)), hiU = _mm256_set1_epi32(static_cast<int>(s.hiU));
    const __m256i loV = _mm256_set1_epi32(static_cast<int>(s.loV)), hiV = _mm256_set1_epi32(static_cast<int>(s.hiV));
    const __m256i half = _mm256_set1_epi32(0x8000), low8 = _mm256_set1_epi32(255);
    const __m256i tw = _mm256_set1_epi32(s.tw), stepX = _mm256_set1_epi32(s.stepX);
    const __m256i stepRow = _mm256_set1_epi32(s.stepY * s.tw);
    // Each pixel's weight on the four 16-bit lanes of its channels, for the low and the high unpacked halves.
    const __m256i spreadLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1,
                                              4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i spreadHi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8,
                                              9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m256i mul = spanvec::ColourLanes8(s.mul.b, s.mul.g, s.mul.r, s.mul.a);
    const int* tex = reinterpret_cast<const int*>(s.tex);
    int i = 0;
    for (; i + 8 <= s.count; i += 8) {
        // The same coordinates the one-pixel loop reaches by adding the step i times; clamping a far start first
        // changes nothing, since every coordinate past the texture clamps to the same edge.
        const int64_t u0 = std::clamp(s.u + static_cast<int64_t>(i) * s.dudx, -kFar, kFar);
        const int64_t v0 = std::clamp(s.v + static_cast<int64_t>(i) * s.dvdx, -kFar, kFar);
        __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u0)), du);
        __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v0)), dv);
        const __m256i fu = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(u, loU), hiU), half);
        const __m256i fv = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(v, loV), hiV), half);
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(fv, 16), tw), _mm256_srai_epi32(fu, 16));
        const __m256i t00 = _mm256_i32gather_epi32(tex, at, 4);
        const __m256i t10 = _mm256_i32gather_epi32(tex, _mm256_add_epi32(at, stepX), 4);
        const __m256i t01 = _mm256_i32gather_epi32(tex, _mm256_add_epi32(at, stepRow), 4);
        const __m256i t11 = _mm256_i32gather_epi32(tex, _mm256_add_epi32(_mm256_add_epi32(at, stepRow), stepX), 4);
        if constexpr (Blend == BlendMode::Alpha) {
            const __m256i any = _mm256_or_si256(_mm256_or_si256(t00, t10), _mm256_or_si256(t01, t11));
            if (_mm256_testz_si256(any, any)) continue;  // eight clear pixels leave the destination as it is
        }
        const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(fu, 8), low8);
        const __m256i wy = _mm256_and_si256(_mm256_srli_epi32(fv, 8), low8);
        __m256i lo = Filter8(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t10, zero),
                             _mm256_unpacklo_epi8(t01, zero), _mm256_unpacklo_epi8(t11, zero),
                             _mm256_shuffle_epi8(wx, spreadLo), _mm256_shuffle_epi8(wy, spreadLo));
        __m256i hi = Filter8(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t10, zero),
                             _mm256_unpackhi_epi8(t01, zero), _mm256_unpackhi_epi8(t11, zero),
                             _mm256_shuffle_epi8(wx, spreadHi), _mm256_shuffle_epi8(wy, spreadHi));
        if constexpr (CM == ColorMode::Uniform) {
            lo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, mul), 8);
            hi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, mul), 8);
        }
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        if constexpr (Blend == BlendMode::Alpha) {
            const __m256i d = _mm256_loadu_si256(out);
            lo = Over8(_mm256_unpacklo_epi8(d, zero), lo);
            hi = Over8(_mm256_unpackhi_epi8(d, zero), hi);
        }
        _mm256_storeu_si256(out, _mm256_packus_epi16(lo, hi));
    }
    if (i < s.count) {
        Span rest = s;
        rest.dst = dst + i;
        rest.count = s.count - i;
        rest.u = s.u + static_cast<int64_t>(i) * s.dudx;
        rest.v = s.v + static_cast<int64_t>(i) * s.dvdx;
        RunBilinearSpan4<false, CM, Blend>(rest);
    }
}
#undef BRAMBLIX_AVX2

#endif

bool& VectorSpans() {
    static bool on = true;
    return on;
}
#endif

// The copy loop for nearest rows at one texel a pixel in plain white, or null where it does not apply.
SpanFn PickCopySpan(ColorMode cm, bool add, BlendMode b, int64_t dudx, int64_t dvdx) {
#if defined(__SSE2__)
    if (!VectorSpans() || add || cm != ColorMode::White || b == BlendMode::Additive) return nullptr;
    if (dudx != 0x10000 || dvdx != 0) return nullptr;
    return b == BlendMode::Opaque ? &RunCopySpan<BlendMode::Opaque> : &RunCopySpan<BlendMode::Alpha>;
#else
    (void)cm, (void)add, (void)b, (void)dudx, (void)dvdx;
    return nullptr;
#endif
}

// The loop for bilinear rows of constant v, or null where it does not apply (then the general loops run).
SpanFn PickRowSpan(ColorMode cm, bool add, BlendMode b, bool repeat, int64_t dudx) {
#if defined(__SSE2__)
    if (!VectorSpans() || add || cm == ColorMode::Varying || b == BlendMode::Additive) return nullptr;
    if (repeat) {
        if (cm == ColorMode::White) {
            return b == BlendMode::Opaque ? &RunRepeatRowSpan<ColorMode::White, BlendMode::Opaque>
                                          : &RunRepeatRowSpan<ColorMode::White, BlendMode::Alpha>;
        }
        return b == BlendMode::Opaque ? &RunRepeatRowSpan<ColorMode::Uniform, BlendMode::Opaque>
                                      : &RunRepeatRowSpan<ColorMode::Uniform, BlendMode::Alpha>;
    }
    if (dudx > (int64_t{2} << 16) || dudx < -(int64_t{2} << 16)) return nullptr;
    if (cm == ColorMode::White) {
        return b == BlendMode::Opaque ? &RunBilinearRowSpan<ColorMode::White, BlendMode::Opaque>
                                      : &RunBilinearRowSpan<ColorMode::White, BlendMode::Alpha>;
    }
    return b == BlendMode::Opaque ? &RunBilinearRowSpan<ColorMode::Uniform, BlendMode::Opaque>
                                  : &RunBilinearRowSpan<ColorMode::Uniform, BlendMode::Alpha>;
#else
    (void)cm, (void)add, (void)b, (void)repeat, (void)dudx;
    return nullptr;
#endif
}


template <bool T, bool Bi, bool Rep, ColorMode CM, bool Add>
SpanFn PickBlend(BlendMode b) {
#if defined(__SSE2__)
    if constexpr (T && Bi && !Add && CM != ColorMode::Varying) {
        if (VectorSpans() && b != BlendMode::Additive) {
#if defined(BRAMBLIX_AVX2_SPANS)
            if (!Rep && HasAvx2()) {
                return b == BlendMode::Opaque ? &RunBilinearSpan8<CM, BlendMode::Opaque>
                                              : &RunBilinearSpan8<CM, BlendMode::Alpha>;
            }
#endif
            return b == BlendMode::Opaque ? &RunBilinearSpan4<Rep, CM, BlendMode::Opaque>
                                          : &RunBilinearSpan4<Rep, CM, BlendMode::Alpha>;
        }
    }
#endif
    switch (b) {
        case BlendMode::Additive: return &RunSpan<T, Bi, Rep, CM, Add, BlendMode::Additive>;
        case BlendMode::Opaque: return &RunSpan<T, Bi, Rep, CM, Add, BlendMode::Opaque>;
        default: return &RunSpan<T, Bi, Rep, CM, Add, BlendMode::Alpha>;
    }
}
template <bool T, bool Bi, bool Rep, ColorMode CM>
SpanFn PickAdd(bool add, BlendMode b) {
    return add ? PickBlend<T, Bi, Rep, CM, true>(b) : PickBlend<T, Bi, Rep, CM, false>(b);
}
template <bool T, bool Bi, bool Rep>
SpanFn PickColor(ColorMode cm, bool add, BlendMode b) {
    switch (cm) {
        case ColorMode::White: return PickAdd<T, Bi, Rep, ColorMode::White>(add, b);
        case ColorMode::Uniform: return PickAdd<T, Bi, Rep, ColorMode::Uniform>(add, b);
        default: return PickAdd<T, Bi, Rep, ColorMode::Varying>(add, b);
    }
}
SpanFn PickSpan(bool textured, bool bilinear, bool repeat, ColorMode cm, bool add, BlendMode b) {
    if (!textured) return PickColor<false, false, false>(cm, add, b);
    if (bilinear) return repeat ? PickColor<true, true, true>(cm, add, b) : PickColor<true, true, false>(cm, add, b);
    return repeat ? PickColor<true, false, true>(cm, add, b) : PickColor<true, false, false>(cm, add, b);
}

bool SameColor(const Color& a, const Color& b) { return a == b; }

// Texels and colour that can only make opaque pixels: the span replaces what is there without reading it. The
// result is the same as blending (an opaque source hides the destination), only cheaper.
bool OpaqueSource(bool textured, const Texture* texture, ColorMode cm, const Mul& mul, BlendMode blend) {
    if (blend != BlendMode::Alpha || cm == ColorMode::Varying || mul.a != 256) return false;
    return !textured || texture->opaque();
}

}  // namespace

// A convex polygon (a triangle, or a parallelogram quad in one go) with attributes that are affine over it, set
// up once: its planes, edges and span loop. Bands of rows fill from it without repeating the set-up.
struct RasterPolygon {
    struct Edge {
        float y0, y1, x0, dxdy;
    };
    Edge edges[8];
    int edgeCount = 0;
    int y0 = 0, y1 = 0, cx0 = 0, cx1 = 0;  // rows and columns it may touch (clip included)
    float ax = 0, ay = 0;                    // the planes' origin
    bool textured = false, repeat = false, varying = false, alignedNearest = false;
    bool covers = false;  // every pixel of a span is written whatever was there (an opaque source or blend)
    // An "over" along upright rows of a texture with opaque or clear parts: the runs of such texels of its mip
    // level. Pixels whose four taps are all opaque come out opaque (they hide what is under them and need not
    // read it: opaqueFn draws them); those whose taps are all clear leave the pixel as it is.
    const Texture::TexelRuns* runs = nullptr;
    SpanFn opaqueFn = nullptr;
    RasterPlane pu, pv, pr, pg, pb, pa;
    double fixedU = 0, fixedV = 0;
    // An upright rectangle: every row covers the same columns [rowX0, rowX1).
    bool sameRows = false;
    int rowX0 = 0, rowX1 = 0;
    double inverseWrapU = 1, inverseWrapV = 1, inverseDudx = 0;
    SpanFn fn = nullptr;
    SpanFn nearestFn = nullptr;  // the same span sampled at texel centres, when that is exact
    Span span;
    // Polygons of one group have the same planes and state: spans of theirs that meet on a row are one span.
    // 0: a group of its own.
    uint32_t planeGroup = 0;
};

namespace {

inline bool RowExtent(const RasterPolygon& p, int y, int& x0, int& x1);

// Sets up a convex polygon, its n corners pts in order around it; its attributes are the planes through the
// triangle `plane` (three of its corners). False when it draws nothing.
bool Prepare(const RasterVertex* const* pts, int n, const RasterVertex* const* plane, const RasterState& st, int cx0,
             int cy0, int cx1, int cy1, RasterPolygon& out) {
    const RasterVertex& a = *plane[0];
    const RasterVertex& b = *plane[1];
    const RasterVertex& c = *plane[2];
    float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    float minY = pts[0]->y, maxY = pts[0]->y, minX = pts[0]->x, maxX = pts[0]->x;
    for (int i = 1; i < n; ++i) {
        minY = std::min(minY, pts[i]->y);
        maxY = std::max(maxY, pts[i]->y);
        minX = std::min(minX, pts[i]->x);
        maxX = std::max(maxX, pts[i]->x);
    }
    if (!std::isfinite(minX + maxX + minY + maxY)) return false;
    int y0 = std::max(cy0, static_cast<int>(std::ceil(minY - 0.5f)));
    int y1 = std::min(cy1, static_cast<int>(std::ceil(maxY - 0.5f)));
    if (y0 >= y1 || maxX < static_cast<float>(cx0) - 1.0f || minX > static_cast<float>(cx1) + 1.0f) return false;
    float invDet = 1.0f / det;

    RasterPolygon& p = out;
    p = RasterPolygon{};
    p.y0 = y0;
    p.y1 = y1;
    p.cx0 = cx0;
    p.cx1 = cx1;
    p.ax = a.x;
    p.ay = a.y;
    const bool textured = st.texture && !st.texture->empty();
    const PixelBuffer* tex = nullptr;
    int level = 0;
    if (textured) {
        p.pu = MakeRasterPlane(a, b, c, a.u, b.u, c.u, invDet);
        p.pv = MakeRasterPlane(a, b, c, a.v, b.v, c.v, invDet);
        // Pick the mip whose texels are about one screen pixel.
        float w = static_cast<float>(st.texture->width()), h = static_cast<float>(st.texture->height());
        float sx = std::hypot(p.pu.dx * w, p.pv.dx * h), sy = std::hypot(p.pu.dy * w, p.pv.dy * h);
        float rho = std::max(sx, sy);
        if (rho > 1.5f && std::isfinite(rho)) level = std::min(static_cast<int>(std::log2(rho / 1.5f)) + 1, 15);
        tex = &st.texture->Mip(level);
        if (tex->empty()) return false;
    }
    const bool uniform = [&] {
        for (int i = 1; i < n; ++i) {
            if (!SameColor(pts[0]->color, pts[i]->color)) return false;
        }
        return true;
    }();
    ColorMode cm = ColorMode::Varying;
    Mul mul;
    if (uniform) {
        mul = MulOf(a.color);
        cm = (mul.r == 256 && mul.g == 256 && mul.b == 256 && mul.a == 256) ? ColorMode::White : ColorMode::Uniform;
        if (mul.a == 0 && st.blend != BlendMode::Opaque) return false;
    }
    if (cm == ColorMode::Varying) {
        p.pr = MakeRasterPlane(a, b, c, a.color.r, b.color.r, c.color.r, invDet);
        p.pg = MakeRasterPlane(a, b, c, a.color.g, b.color.g, c.color.g, invDet);
        p.pb = MakeRasterPlane(a, b, c, a.color.b, b.color.b, c.color.b, invDet);
        p.pa = MakeRasterPlane(a, b, c, a.color.a, b.color.a, c.color.a, invDet);
    }
    const bool hasAdd = st.addColor.r > 0.0f || st.addColor.g > 0.0f || st.addColor.b > 0.0f;
    const bool bilinear = textured && st.filter == FilterMode::Bilinear;
    const bool repeat = textured && st.repeat;
    const BlendMode blend = OpaqueSource(textured, st.texture, cm, mul, st.blend) ? BlendMode::Opaque : st.blend;
    p.fn = PickSpan(textured, bilinear, repeat, cm, hasAdd, blend);
    p.textured = textured;
    p.repeat = repeat;
    p.varying = cm == ColorMode::Varying;
    p.covers = blend == BlendMode::Opaque;

    Span& span = p.span;
    span.mul = mul;
    span.add = MulOf(Color{st.addColor.r, st.addColor.g, st.addColor.b, 1.0f});
    float tw = 0, th = 0;
    if (textured) {
        span.tex = tex->data();
        span.tw = tex->width();
        span.th = tex->height();
        tw = static_cast<float>(span.tw);
        th = static_cast<float>(span.th);
        span.dudx = static_cast<int64_t>(p.pu.dx * tw * 65536.0f);
        span.dvdx = static_cast<int64_t>(-p.pv.dx * th * 65536.0f);
        const int64_t W = static_cast<int64_t>(span.tw) << 16, H = static_cast<int64_t>(span.th) << 16;
        span.wrapU = W;
        span.wrapV = H;
        if (bilinear) {
            span.loU = std::min<int64_t>(0x8000, W - 0x8000);
            span.hiU = std::max(span.loU, W - 0x8000 - 1);
            span.loV = std::min<int64_t>(0x8000, H - 0x8000);
            span.hiV = std::max(span.loV, H - 0x8000 - 1);
            span.stepX = span.tw > 1 ? 1 : 0;
            span.stepY = span.th > 1 ? 1 : 0;
            // One texel a pixel along the row: where the pixel centres also sit on texel centres, the filter's
            // weights are all zero and sampling the nearest texel gives the same colour for less work.
            if (!repeat && span.dudx == 0x10000 && span.dvdx == 0) {
                p.alignedNearest = true;
                p.nearestFn = PickSpan(true, false, false, cm, hasAdd, blend);
                if (SpanFn copy = PickCopySpan(cm, hasAdd, blend, span.dudx, span.dvdx)) p.nearestFn = copy;
            }
            if (span.dvdx == 0) {
                if (SpanFn row = PickRowSpan(cm, hasAdd, blend, repeat, span.dudx)) p.fn = row;
            }
        } else {
            span.hiU = W - 1;
            span.hiV = H - 1;
            if (!repeat) {
                if (SpanFn copy = PickCopySpan(cm, hasAdd, blend, span.dudx, span.dvdx)) p.fn = copy;
            }
        }
    }
    // Worked out once for pictures as loaded (a texture redrawn every frame would pay for it every frame).
    if (bilinear && !repeat && blend == BlendMode::Alpha && cm != ColorMode::Varying && mul.a == 256 &&
        span.dvdx == 0 && st.texture->version() == 1) {
        const Texture::TexelRuns& runs = st.texture->texelRuns(level);
        if (!runs.opaque.runs.empty() || !runs.clear.runs.empty()) {
            p.runs = &runs;
            p.opaqueFn = PickSpan(true, true, false, cm, hasAdd, BlendMode::Opaque);
            if (SpanFn row = PickRowSpan(cm, hasAdd, BlendMode::Opaque, false, span.dudx)) p.opaqueFn = row;
        }
    }
    if (cm == ColorMode::Varying) {
        span.drdx = p.pr.dx;
        span.dgdx = p.pg.dx;
        span.dbdx = p.pb.dx;
        span.dadx = p.pa.dx;
    }

    // Edges as x(y) lines; a row's span lies between the leftmost and rightmost crossing of its centre.
    for (int i = 0; i < n; ++i) {
        const RasterVertex* e0 = pts[i];
        const RasterVertex* e1 = pts[(i + 1) % n];
        if (e0->y == e1->y) continue;
        if (e0->y > e1->y) std::swap(e0, e1);
        p.edges[p.edgeCount++] = {e0->y, e1->y, e0->x, (e1->x - e0->x) / (e1->y - e0->y)};
    }
    // Two upright edges met by the centres of the first and the last row are met by every row between, at the
    // same x: those rows all cover what the first one does.
    if (p.edgeCount == 2 && p.edges[0].dxdy == 0.0f && p.edges[1].dxdy == 0.0f) {
        const float first = static_cast<float>(p.y0) + 0.5f, last = static_cast<float>(p.y1 - 1) + 0.5f;
        bool met = true;
        for (int e = 0; e < 2; ++e) met = met && first >= p.edges[e].y0 && last <= p.edges[e].y1;
        if (met) {
            if (!RowExtent(p, p.y0, p.rowX0, p.rowX1)) p.rowX1 = p.rowX0;
            p.sameRows = true;
        }
    }
    p.inverseWrapU = 1.0 / static_cast<double>(span.wrapU);
    p.inverseWrapV = 1.0 / static_cast<double>(span.wrapV);
    p.inverseDudx = span.dudx != 0 ? 1.0 / static_cast<double>(span.dudx) : 0.0;
    p.fixedU = static_cast<double>(tw) * 65536.0;
    p.fixedV = static_cast<double>(th) * 65536.0;
    return true;
}

// std::ceil to an int without the library call (which plain x86-64 builds make for want of a rounding
// instruction), for anything up to a billion either way; past 2^24 every float is whole already.
inline int CeilToInt(float v) {
    v = std::clamp(v, -1073741824.0f, 1073741824.0f);
    const int i = static_cast<int>(v);
    return i + (static_cast<float>(i) < v ? 1 : 0);
}

// The columns [x0, x1) that row y of a polygon covers; false when it covers none.
inline bool RowExtent(const RasterPolygon& p, int y, int& x0, int& x1) {
    if (p.sameRows) {
        x0 = p.rowX0;
        x1 = p.rowX1;
        return x0 < x1;
    }
    const float yc = static_cast<float>(y) + 0.5f;
    float xl = 1e30f, xr = -1e30f;
    for (int e = 0; e < p.edgeCount; ++e) {
        const RasterPolygon::Edge& ed = p.edges[e];
        if (yc < ed.y0 || yc > ed.y1) continue;
        float x = ed.x0 + (yc - ed.y0) * ed.dxdy;
        xl = std::min(xl, x);
        xr = std::max(xr, x);
    }
    if (xl > xr) return false;
    x0 = std::max(p.cx0, CeilToInt(xl - 0.5f));
    x1 = std::min(p.cx1, CeilToInt(xr - 0.5f));
    return x0 < x1;
}

// RowExtent for rows y to y + 3 at once, with the same float steps in vector lanes (so the same columns); a row that
// covers nothing gets x0 >= x1.
inline void RowExtents4(const RasterPolygon& p, int y, int* x0, int* x1) {
#if defined(__SSE2__)
    if (p.sameRows) {
        for (int k = 0; k < 4; ++k) x0[k] = p.rowX0, x1[k] = p.rowX1;
        return;
    }
    const __m128 yc = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(y), _mm_setr_epi32(0, 1, 2, 3))),
                                 _mm_set1_ps(0.5f));
    __m128 xl = _mm_set1_ps(1e30f), xr = _mm_set1_ps(-1e30f);
    for (int e = 0; e < p.edgeCount; ++e) {
        const RasterPolygon::Edge& ed = p.edges[e];
        const __m128 on = _mm_and_ps(_mm_cmpge_ps(yc, _mm_set1_ps(ed.y0)), _mm_cmple_ps(yc, _mm_set1_ps(ed.y1)));
        const __m128 x = _mm_add_ps(_mm_set1_ps(ed.x0), _mm_mul_ps(_mm_sub_ps(yc, _mm_set1_ps(ed.y0)), _mm_set1_ps(ed.dxdy)));
        xl = _mm_or_ps(_mm_and_ps(on, _mm_min_ps(x, xl)), _mm_andnot_ps(on, xl));
        xr = _mm_or_ps(_mm_and_ps(on, _mm_max_ps(x, xr)), _mm_andnot_ps(on, xr));
    }
    auto ceilToInt = [](__m128 v) {
        v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-1073741824.0f)), _mm_set1_ps(1073741824.0f));
        const __m128i i = _mm_cvttps_epi32(v);
        return _mm_sub_epi32(i, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(i), v)));
    };
    const __m128i l = ceilToInt(_mm_sub_ps(xl, _mm_set1_ps(0.5f))), r = ceilToInt(_mm_sub_ps(xr, _mm_set1_ps(0.5f)));
    alignas(16) int ls[4], rs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ls), l);
    _mm_store_si128(reinterpret_cast<__m128i*>(rs), r);
    for (int k = 0; k < 4; ++k) {
        x0[k] = std::max(p.cx0, ls[k]);
        x1[k] = std::min(p.cx1, rs[k]);
    }
#else
    for (int k = 0; k < 4; ++k) {
        if (!RowExtent(p, y + k, x0[k], x1[k])) x1[k] = x0[k];
    }
#endif
}

// x modulo w in [0, w), w > 0, inverse = 1 / w. The quotient comes from a floating product (a 64-bit integer
// division costs many times as much, once a span) and is put right by a step either way, so the result is exact.
inline int64_t WrapInto(int64_t x, int64_t w, double inverse) {
    const int64_t q = static_cast<int64_t>(static_cast<double>(x) * inverse);
    int64_t r = x - q * w;
    while (r < 0) r += w;
    while (r >= w) r -= w;
    return r;
}

// Fills the pixels [from, to) of row y, whose span starts at x0. The attributes are worked out at x0 and stepped
// to `from` as the span loops step them (whole 16.16 steps, wrapped where the texture repeats), so a part of a
// span gets the pixels the whole span would. Plain colours that vary step in floats, so such spans start at x0.
// The texel coordinates (16.16) of the first pixel of row y's span, which starts at x0.
inline void SpanStart(const RasterPolygon& p, int y, int x0, int64_t& u, int64_t& v) {
    const float yc = static_cast<float>(y) + 0.5f;
    const float xc = static_cast<float>(x0) + 0.5f;
    u = static_cast<int64_t>(static_cast<double>(p.pu.At(xc, yc, p.ax, p.ay)) * p.fixedU);
    v = static_cast<int64_t>((1.0 - static_cast<double>(p.pv.At(xc, yc, p.ax, p.ay))) * p.fixedV);
}

// opaque: the pixels are known to come out opaque (see RasterPolygon::runs), so they replace what is there.
// u, v: SpanStart(p, y, x0) when the polygon is textured, worked out once for every part of the span. span: a
// copy of p.span, of which only the start, the length, the coordinates and the colour are set here (so one copy
// serves every span of the polygon).
void FillSpanFrom(PixelBuffer& target, const RasterPolygon& p, Span& span, int y, int x0, int from, int to, bool opaque,
                  int64_t u, int64_t v) {
    const float yc = static_cast<float>(y) + 0.5f;
    const float xc = static_cast<float>(x0) + 0.5f;
    span.dst = target.row(y) + from;
    span.count = to - from;
    SpanFn fn = opaque ? p.opaqueFn : p.fn;
    if (p.textured) {
        span.u = u;
        span.v = v;
        span.u += static_cast<int64_t>(from - x0) * span.dudx;
        span.v += static_cast<int64_t>(from - x0) * span.dvdx;
        if (p.repeat) {
            span.u = WrapInto(span.u, span.wrapU, p.inverseWrapU);
            span.v = WrapInto(span.v, span.wrapV, p.inverseWrapV);
        } else if (!opaque && p.alignedNearest && ((span.u - 0x8000) & 0xFF00) == 0 && ((span.v - 0x8000) & 0xFF00) == 0 &&
                   span.u >= span.loU && span.v >= span.loV && span.v <= span.hiV &&
                   span.u + static_cast<int64_t>(span.count - 1) * 0x10000 <= span.hiU) {
            fn = p.nearestFn;
        }
    }
    if (p.varying) {
        span.r = p.pr.At(xc, yc, p.ax, p.ay);
        span.g = p.pg.At(xc, yc, p.ax, p.ay);
        span.b = p.pb.At(xc, yc, p.ax, p.ay);
        span.a = p.pa.At(xc, yc, p.ax, p.ay);
    }
    fn(span);
}

void FillSpan(PixelBuffer& target, const RasterPolygon& p, int y, int x0, int from, int to) {
    int64_t u = 0, v = 0;
    if (p.textured) SpanStart(p, y, x0, u, v);
    Span span = p.span;
    FillSpanFrom(target, p, span, y, x0, from, to, false, u, v);
}

// Fills the polygon's rows that fall in [rowBegin, rowEnd).
void FillRows(PixelBuffer& target, const RasterPolygon& p, int rowBegin, int rowEnd) {
    const int yEnd = std::min(p.y1, rowEnd);
    for (int y = std::max(p.y0, rowBegin); y < yEnd; ++y) {
        int x0, x1;
        if (RowExtent(p, y, x0, x1)) FillSpan(target, p, y, x0, x0, x1);
    }
}

// What filling a band in draw order leaves out: the columns of each row already covered by the spans of later
// polygons that write every pixel (sorted, apart, merged when they touch), and the parts of spans still to draw.
struct BandScratch {
    struct Piece {
        uint32_t at;  // the polygon's place in the band's list
        int x0, from, to;
        bool opaque;
        bool started;  // u and v are worked out (only the first of the parts drawn as one span needs them)
        int64_t u, v;  // where the span starts in the texture (SpanStart)
    };
    // Parts of a span whose pixels come out alike: opaque, or left as they are.
    struct Segment {
        int from, to;
        bool opaque;
    };
    std::vector<std::vector<std::pair<int, int>>> covered;
    std::vector<std::vector<Piece>> pieces;  // per row, back to front
    std::vector<Span> spans;                 // per place in the band's list, a copy of the polygon's span
    std::vector<Segment> segments;
    // What the segments were found for: rows of one polygon that read the same texel rows from the same start
    // have the same ones.
    struct SegmentsKey {
        const RasterPolygon* polygon = nullptr;
        int x0 = 0, x1 = 0;
        size_t ya = 0, yb = 0;
        int64_t u0 = 0;
        bool operator==(const SegmentsKey&) const = default;
    } segmentsKey;
};

// Adds [x0, x1) to a row's covered columns.
void Cover(std::vector<std::pair<int, int>>& row, int x0, int x1) {
    auto it = std::lower_bound(row.begin(), row.end(), x0, [](const std::pair<int, int>& c, int x) { return c.second < x; });
    if (it == row.end() || it->first > x1) {
        row.insert(it, {x0, x1});
        return;
    }
    // it touches or overlaps [x0, x1): widen it over every interval the new one reaches.
    it->first = std::min(it->first, x0);
    auto last = it;
    while (last + 1 != row.end() && (last + 1)->first <= x1) ++last;
    it->second = std::max({it->second, last->second, x1});
    row.erase(it + 1, last + 1);
}

// Spans shorter than this, and runs of fewer pixels, are not worth finding.
constexpr int kFewestAlike = 16;

// The parts of row y's span [x0, x1) whose pixels come out opaque or stay as they are (RasterPolygon::runs), in
// order: the pixels whose taps (the columns left and left + stepX of the two texel rows the row reads) all lie in
// opaque runs, or all in clear ones. The taps are those the span loops take, so the parts are exact. u0, v: the
// span's SpanStart.
void AlikeSegments(const RasterPolygon& p, int x0, int x1, int64_t u0, int64_t v, BandScratch& scratch) {
    const Span& s = p.span;
    const int64_t fv = std::clamp(v, s.loV, s.hiV) - 0x8000;
    const size_t ya = static_cast<size_t>(fv >> 16), yb = ya + static_cast<size_t>(s.stepY);
    const BandScratch::SegmentsKey key{&p, x0, x1, ya, yb, u0};
    if (scratch.segmentsKey == key) return;
    scratch.segmentsKey = key;
    std::vector<BandScratch::Segment>& out = scratch.segments;
    out.clear();
    const int n = x1 - x0;
    auto leftAt = [&](int k) {
        return static_cast<int>((std::clamp(u0 + static_cast<int64_t>(k) * s.dudx, s.loU, s.hiU) - 0x8000) >> 16);
    };
    // The first k in [0, n] for which pred(leftAt(k)) holds (it turns true once along the row), searched from
    // where the straight line of the coordinates puts column c.
    auto firstWhere = [&](int c, auto pred) {
        int k = 0;
        if (s.dudx != 0) {
            const double at = (static_cast<double>((static_cast<int64_t>(c) << 16) + 0x8000) - static_cast<double>(u0)) *
                              p.inverseDudx;
            k = static_cast<int>(std::clamp(at, 0.0, static_cast<double>(n)));
        }
        while (k > 0 && pred(leftAt(k - 1))) --k;
        while (k < n && !pred(leftAt(k))) ++k;
        return k;
    };
    const double pixelsPerTexel = s.dudx != 0 ? std::fabs(65536.0 * p.inverseDudx) : 1e9;
    // The left taps of the span lie between those of its ends: runs wholly past them give no pixels.
    const int lowLeft = std::min(leftAt(0), leftAt(n - 1)), highLeft = std::max(leftAt(0), leftAt(n - 1));
    auto add = [&](const Texture::Runs& runs, bool opaque) {
        const std::pair<int, int>* a = runs.runs.data() + runs.rowStart[ya];
        const std::pair<int, int>* aEnd = runs.runs.data() + runs.rowStart[ya + 1];
        const std::pair<int, int>* b = runs.runs.data() + runs.rowStart[yb];
        const std::pair<int, int>* bEnd = runs.runs.data() + runs.rowStart[yb + 1];
        while (a != aEnd && b != bEnd) {
            // Texel columns alike on both rows: [c0, c1).
            const int c0 = std::max(a->first, b->first), c1 = std::min(a->second, b->second);
            if (c0 > highLeft) break;  // and so are all the runs after it
            if (a->second < b->second) ++a;
            else ++b;
            const int hiLeft = c1 - 1 - s.stepX;  // the last left tap whose right tap is still in the run
            if (hiLeft < lowLeft) continue;
            // Runs too short to give kFewestAlike pixels (a pixel more for the rounding) are not searched.
            if (hiLeft < c0 || static_cast<double>(hiLeft - c0 + 1) * pixelsPerTexel + 1.0 < kFewestAlike) continue;
            int from, to;
            if (s.dudx >= 0) {
                from = firstWhere(c0, [&](int l) { return l >= c0; });
                to = firstWhere(hiLeft + 1, [&](int l) { return l > hiLeft; });
            } else {
                from = firstWhere(hiLeft + 1, [&](int l) { return l <= hiLeft; });
                to = firstWhere(c0, [&](int l) { return l < c0; });
            }
            if (to - from >= kFewestAlike) out.push_back({x0 + from, x0 + to, opaque});
        }
    };
    add(p.runs->opaque, true);
    add(p.runs->clear, false);
    // A texel is never both, so the parts never overlap; they come back to front where the coordinates shrink.
    std::sort(out.begin(), out.end(),
              [](const BandScratch::Segment& l, const BandScratch::Segment& r) { return l.from < r.from; });
}


// Rows kept by the span loops (see KeptColumns) are not used past the fill that made them.
void StartFill() {
#if defined(__SSE2__)
    ++FillGeneration();
#endif
}

bool Close(float p, float q) { return std::fabs(p - q) <= 1e-3f * (1.0f + std::fabs(p) + std::fabs(q)); }

// Quads drawn as two triangles (a, b, c) and (a, c, d) that form a parallelogram with affine attributes draw
// in one pass: half the row setups, and no seam to worry about.
bool IsParallelogram(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& d) {
    return Close(a.x + c.x, b.x + d.x) && Close(a.y + c.y, b.y + d.y) && Close(a.u + c.u, b.u + d.u) &&
           Close(a.v + c.v, b.v + d.v) && a.color == b.color && a.color == c.color && a.color == d.color;
}

// Whether the corners pts[0..n) take the colour of the triangle `plane` and lie on the planes of its texture
// coordinates, worked out in doubles to within 1/256 of a texel of the full-size picture: under what the
// planes' own float steps move a pixel's taps. Such a polygon can take the triangle's planes instead of its own.
bool OnPlanes(const RasterVertex* const plane[3], const RasterVertex* const* pts, int n, const RasterState& state) {
    const RasterVertex& a = *plane[0];
    const RasterVertex& b = *plane[1];
    const RasterVertex& c = *plane[2];
    if (!(a.color == b.color && a.color == c.color)) return false;
    for (int k = 0; k < n; ++k) {
        if (!(pts[k]->color == a.color)) return false;
    }
    const Texture* texture = state.texture;
    if (!texture || texture->empty()) return true;
    const double bx = static_cast<double>(b.x) - a.x, by = static_cast<double>(b.y) - a.y;
    const double cx = static_cast<double>(c.x) - a.x, cy = static_cast<double>(c.y) - a.y;
    const double det = bx * cy - cx * by;
    if (!(std::fabs(det) > 1e-12)) return false;
    const double tolerance = 1.0 / 256.0;
    for (int k = 0; k < n; ++k) {
        const RasterVertex& q = *pts[k];
        const double qx = static_cast<double>(q.x) - a.x, qy = static_cast<double>(q.y) - a.y;
        // q = a + (b - a) * beta + (c - a) * gamma
        const double beta = (qx * cy - cx * qy) / det, gamma = (bx * qy - qx * by) / det;
        auto off = [&](float va, float vb, float vc, float vq, int size) {
            const double on = va + (static_cast<double>(vb) - va) * beta + (static_cast<double>(vc) - va) * gamma;
            return std::fabs(on - vq) * size > tolerance;
        };
        if (off(a.u, b.u, c.u, q.u, texture->width()) || off(a.v, b.v, c.v, q.v, texture->height())) return false;
    }
    return true;
}

// Two triangles of a mesh that share an edge, tri and the one with the corners at both ends of that edge and a
// fourth, draw as one quad when it is convex and the fourth corner lies on tri's planes: one row set-up and one
// span a row instead of two. order gets the quad's corners in order around it.
bool FormsAffineQuad(const RasterVertex* const tri[3], const int first[3], const int second[3],
                     const RasterVertex* vertices, const RasterState& state, const RasterVertex* order[4]) {
    auto inSecond = [&](int index) { return index == second[0] || index == second[1] || index == second[2]; };
    int shared = 0, fourth = -1;
    for (int k = 0; k < 3; ++k) {
        const bool inFirst = second[k] == first[0] || second[k] == first[1] || second[k] == first[2];
        shared += inFirst ? 1 : 0;
        if (!inFirst) fourth = second[k];
    }
    if (shared != 2 || fourth < 0) return false;
    // The shared edge is (tri[e], tri[e + 1]) in the first triangle's order; the fourth corner goes between.
    int e = 0;
    while (!(inSecond(first[e]) && inSecond(first[(e + 1) % 3]))) ++e;
    order[0] = tri[e];
    order[1] = &vertices[fourth];
    order[2] = tri[(e + 1) % 3];
    order[3] = tri[(e + 2) % 3];
    // Convex: every turn around the outline goes the same way (a fold or a dent turns back).
    int positive = 0, negative = 0;
    for (int k = 0; k < 4; ++k) {
        const RasterVertex& p0 = *order[k];
        const RasterVertex& p1 = *order[(k + 1) % 4];
        const RasterVertex& p2 = *order[(k + 2) % 4];
        const double turn = (static_cast<double>(p1.x) - p0.x) * (static_cast<double>(p2.y) - p1.y) -
                            (static_cast<double>(p1.y) - p0.y) * (static_cast<double>(p2.x) - p1.x);
        positive += turn > 0.0 ? 1 : 0;
        negative += turn < 0.0 ? 1 : 0;
    }
    if (positive > 0 && negative > 0) return false;
    return OnPlanes(tri, &order[1], 1, state);
}

}  // namespace

RasterBatch::RasterBatch() = default;
RasterBatch::~RasterBatch() = default;
RasterBatch::RasterBatch(RasterBatch&&) noexcept = default;
RasterBatch& RasterBatch::operator=(RasterBatch&&) noexcept = default;

void RasterBatch::Clear() { polygons_.clear(); }

void RasterBatch::Add(int targetWidth, int targetHeight, const RasterVertex* vertices, const int* indices,
                      int indexCount, const RasterState& state) {
    if (targetWidth <= 0 || targetHeight <= 0 || !vertices || !indices || indexCount < 3) return;
    int cx0 = std::max(0, state.clipX0), cy0 = std::max(0, state.clipY0);
    int cx1 = std::min(targetWidth, state.clipX1), cy1 = std::min(targetHeight, state.clipY1);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    const RasterVertex* group[3] = {nullptr, nullptr, nullptr};  // the corners whose planes polygons share
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const RasterVertex* tri[4] = {&vertices[indices[i]], &vertices[indices[i + 1]], &vertices[indices[i + 2]],
                                      nullptr};
        const RasterVertex* quad[4];
        const RasterVertex* const* outline = tri;
        int n = 3;
        if (i + 5 < indexCount && indices[i + 3] == indices[i] && indices[i + 4] == indices[i + 2]) {
            tri[3] = &vertices[indices[i + 5]];
            if (IsParallelogram(*tri[0], *tri[1], *tri[2], *tri[3])) n = 4;
        }
        if (n == 3 && i + 5 < indexCount && FormsAffineQuad(tri, indices + i, indices + i + 3, vertices, state, quad)) {
            outline = quad;
            n = 4;
        }
        if (n == 4) i += 3;
        // Polygons that lie on the planes of the first of a run of them take those planes, exactly: where their
        // spans meet on a row they continue one another, and the band fill draws them as one span (a ground in
        // strips, its texture laid by world position, is a row of such polygons).
        const RasterVertex* const* plane = tri;
        if (group[0] && OnPlanes(group, outline, n, state)) {
            plane = group;
        } else {
            std::copy(tri, tri + 3, group);
            ++planeGroups_;
        }
        polygons_.emplace_back();
        if (!Prepare(outline, n, plane, state, cx0, cy0, cx1, cy1, polygons_.back())) {
            polygons_.pop_back();
        } else {
            polygons_.back().planeGroup = planeGroups_;
        }
    }
}

void RasterBatch::AddFill(int targetWidth, int targetHeight, uint32_t value) {
    if (targetWidth <= 0 || targetHeight <= 0) return;
    RasterPolygon& p = polygons_.emplace_back();
    p.y1 = targetHeight;
    p.cx1 = targetWidth;
    p.sameRows = true;
    p.rowX1 = targetWidth;
    p.covers = true;
    p.fn = &RunFill;
    p.span.fill = value;
}

size_t RasterBatch::size() const { return polygons_.size(); }
int RasterBatch::RowBegin(size_t polygon) const { return polygons_[polygon].y0; }
int RasterBatch::RowEnd(size_t polygon) const { return polygons_[polygon].y1; }

void RasterBatch::Fill(PixelBuffer& target, size_t polygon, int rowBegin, int rowEnd) const {
    StartFill();
    FillRows(target, polygons_[polygon], rowBegin, rowEnd);
}

void RasterBatch::Fill(PixelBuffer& target, int rowBegin, int rowEnd) const {
    StartFill();
    for (const RasterPolygon& p : polygons_) FillRows(target, p, rowBegin, rowEnd);
}

void RasterBatch::FillInOrder(PixelBuffer& target, const uint32_t* polygons, size_t count, int rowBegin,
                              int rowEnd) const {
    StartFill();
    // Only what comes before the last covering polygon can be hidden; the rest fills as listed.
    size_t hidable = 0;
    for (size_t i = count; i-- > 0;) {
        if (polygons_[polygons[i]].covers || polygons_[polygons[i]].runs) {
            hidable = i;
            break;
        }
    }
    if (hidable > 0) FillCovered(target, polygons, hidable + 1, rowBegin, rowEnd);
    for (size_t i = hidable > 0 ? hidable + 1 : 0; i < count; ++i) {
        FillRows(target, polygons_[polygons[i]], rowBegin, rowEnd);
    }
}

void RasterBatch::FillCovered(PixelBuffer& target, const uint32_t* polygons, size_t count, int rowBegin,
                              int rowEnd) const {
    // Back to front: each span gives up the columns later covering spans took, then covers its own if it writes
    // them all. The parts left are drawn front to back, so every pixel still sees the draws before it in order.
    static thread_local BandScratch scratch;
    const int rows = rowEnd - rowBegin;
    if (scratch.covered.size() < static_cast<size_t>(rows)) {
        scratch.covered.resize(static_cast<size_t>(rows));
        scratch.pieces.resize(static_cast<size_t>(rows));
    }
    for (int r = 0; r < rows; ++r) {
        scratch.covered[static_cast<size_t>(r)].clear();
        scratch.pieces[static_cast<size_t>(r)].clear();
    }
    scratch.segmentsKey = {};
    if (scratch.spans.size() < count) scratch.spans.resize(count);
    for (size_t i = count; i-- > 0;) {
        const uint32_t at = static_cast<uint32_t>(i);
        const RasterPolygon& p = polygons_[polygons[i]];
        const int yEnd = std::min(p.y1, rowEnd);
        int extent0[4], extent1[4];
        const int yBegin = std::max(p.y0, rowBegin);
        if (yBegin < yEnd) scratch.spans[i] = p.span;
        for (int y = yBegin; y < yEnd; ++y) {
            if ((y - yBegin) % 4 == 0) RowExtents4(p, y, extent0, extent1);
            const int x0 = extent0[(y - yBegin) % 4], x1 = extent1[(y - yBegin) % 4];
            if (x0 >= x1) continue;
            auto& row = scratch.covered[static_cast<size_t>(y - rowBegin)];
            auto& pieces = scratch.pieces[static_cast<size_t>(y - rowBegin)];
            // The first covered interval that ends past x0.
            auto first = row.begin();
            if (!row.empty()) {
                // Hidden whole: nothing to draw, and nothing to cover that is not covered already.
                first = std::lower_bound(row.begin(), row.end(), x0,
                                         [](const std::pair<int, int>& c, int x) { return c.second <= x; });
                if (first != row.end() && first->first <= x0 && first->second >= x1) continue;
            }
            // The part [from, to) of the span is drawn, less its pixels that stay as they are, with the opaque
            // ones apart.
            auto& segments = scratch.segments;
            const bool alike = p.runs && x1 - x0 >= kFewestAlike;
            int64_t u = 0, v = 0;
            if (alike) {
                SpanStart(p, y, x0, u, v);
                AlikeSegments(p, x0, x1, u, v, scratch);
            }
            auto draw = [&](int from, int to) {
                if (alike) {
                    for (const BandScratch::Segment& g : segments) {
                        if (g.to <= from) continue;
                        if (g.from >= to) break;
                        if (g.from > from) pieces.push_back({at, x0, from, g.from, false, alike, u, v});
                        const int end = std::min(to, g.to);
                        if (g.opaque) pieces.push_back({at, x0, std::max(from, g.from), end, true, alike, u, v});
                        from = end;
                    }
                }
                if (from < to) pieces.push_back({at, x0, from, to, false, alike, u, v});
            };
            if (row.empty()) {
                draw(x0, x1);
            } else if (p.varying) {
                // Only the end can be left out (see FillSpan); a covered middle is drawn and covered again.
                int to = x1;
                auto it = std::lower_bound(row.begin(), row.end(), x1,
                                           [](const std::pair<int, int>& c, int x) { return c.second < x; });
                if (it != row.end() && it->first <= x0 && it->second >= x1) to = x0;
                else if (it != row.end() && it->first < x1 && it->second >= x1) to = it->first;
                if (to > x0) pieces.push_back({at, x0, x0, to, false, false, u, v});
            } else {
                int from = x0;
                for (auto it = first; it != row.end() && it->first < x1; ++it) {
                    if (it->first > from) draw(from, it->first);
                    from = std::max(from, it->second);
                }
                if (from < x1) draw(from, x1);
            }
            if (p.covers) {
                Cover(row, x0, x1);
            } else if (alike) {
                for (const BandScratch::Segment& g : segments) {
                    if (g.opaque) Cover(row, g.from, g.to);
                }
            }
        }
    }
    // Row by row, each row's parts in draw order (parts on different rows never share a pixel): the row stays
    // in the cache, and strips of one texture that follow each other on a row reuse its filtered texel rows.
    // Parts that follow each other in draw order and on the row, of polygons on the same planes, are drawn as one
    // span from the first one's start, up to kLongestJoined pixels: the coordinates step on where the next would
    // have been worked out afresh, a difference of at most half a 16.16 step a pixel.
    constexpr int kLongestJoined = 256;
    for (int r = 0; r < rows; ++r) {
        const auto& pieces = scratch.pieces[static_cast<size_t>(r)];
        for (size_t i = pieces.size(); i-- > 0;) {
            const BandScratch::Piece& piece = pieces[i];
            const RasterPolygon& p = polygons_[polygons[piece.at]];
            int to = piece.to;
            if (p.planeGroup != 0 && !p.varying) {
                while (i > 0 && to - piece.from < kLongestJoined) {
                    const BandScratch::Piece& next = pieces[i - 1];
                    if (next.from != to || next.opaque != piece.opaque ||
                        polygons_[polygons[next.at]].planeGroup != p.planeGroup) {
                        break;
                    }
                    to = next.to;
                    --i;
                }
            }
            int64_t u = piece.u, v = piece.v;
            if (p.textured && !piece.started) SpanStart(p, rowBegin + r, piece.x0, u, v);
            FillSpanFrom(target, p, scratch.spans[piece.at], rowBegin + r, piece.x0, piece.from, to, piece.opaque, u, v);
        }
    }
}

void Rasterizer::DrawTriangles(PixelBuffer& target, const RasterVertex* vertices, const int* indices, int indexCount,
                               const RasterState& state) {
    if (target.empty()) return;
    RasterBatch batch;
    batch.Add(target.width(), target.height(), vertices, indices, indexCount, state);
    batch.Fill(target, 0, target.height());
}

bool Rasterizer::SetVectorSpans(bool on) {
#if defined(__SSE2__)
    VectorSpans() = on;
    return true;
#else
    (void)on;
    return false;
#endif
}

void Rasterizer::DrawQuad(PixelBuffer& target, const RasterVertex quad[4], const RasterState& state) {
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(target, quad, kIndices, 6, state);
}

void Rasterizer::FillRect(PixelBuffer& target, int x0, int y0, int x1, int y1, Color color, BlendMode blend,
                          const RasterState* clip) {
    int cx0 = 0, cy0 = 0, cx1 = target.width(), cy1 = target.height();
    if (clip) {
        cx0 = std::max(cx0, clip->clipX0);
        cy0 = std::max(cy0, clip->clipY0);
        cx1 = std::min(cx1, clip->clipX1);
        cy1 = std::min(cy1, clip->clipY1);
    }
    x0 = std::max(x0, cx0);
    y0 = std::max(y0, cy0);
    x1 = std::min(x1, cx1);
    y1 = std::min(y1, cy1);
    if (x0 >= x1 || y0 >= y1) return;
    uint32_t p = PixelBuffer::Pack(color);
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = target.row(y);
        if (blend == BlendMode::Opaque || (p >> 24) == 255u) {
            std::fill(row + x0, row + x1, p);
        } else if (p != 0) {
            for (int x = x0; x < x1; ++x) row[x] = blend == BlendMode::Additive ? AddSaturate(row[x], p) : Over(row[x], p);
        }
    }
}

void Rasterizer::LayRowOver(uint32_t* dst, const uint32_t* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(p, zero)) == 0xFFFF) continue;
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alpha), alpha)) == 0xFFFF) {
            _mm_storeu_si128(out, p);
            continue;
        }
        const __m128i d = _mm_loadu_si128(out);
        const __m128i lo = Over2(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(p, zero));
        const __m128i hi = Over2(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(p, zero));
        _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = src[i];
        if (p == 0) continue;
        dst[i] = (p >> 24) == 255u ? p : Over(dst[i], p);
    }
}

}  // namespace engine
