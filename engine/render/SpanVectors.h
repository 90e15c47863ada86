#pragma once
// The vector pieces of the upright-row loops: two texel rows filtered vertically into one 16-bit lane per channel
// (b, g, r, a) of each texel column, and pixels blended across from two such columns, times a plain colour, then
// "over" or stored. The rasterizer's row spans and the tile blitter both draw through these, and they must give
// the same bits: the blitter draws exactly the pixels the rasterizer would, and its tests compare them.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRAMBLIX_AVX2_SPANS 1
#endif

namespace engine::spanvec {

#if defined(BRAMBLIX_AVX2_SPANS)
inline bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// FilterColumns four columns at a time; returns the first column not done.
__attribute__((target("avx2"))) inline int FilterColumns4(const uint32_t* r0, const uint32_t* r1, int first, int last,
                                                            int wy, uint64_t* column) {
    const __m256i wyv = _mm256_set1_epi16(static_cast<short>(wy));
    const __m256i iwyv = _mm256_set1_epi16(static_cast<short>(256 - wy));
    int x = first;
    for (; x + 3 <= last; x += 4) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x)));
        const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, iwyv), _mm256_mullo_epi16(b, wyv));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + (x - first)), _mm256_srli_epi16(sum, 8));
    }
    return x;
}
#endif

// Columns first..last (inclusive) of two texel rows filtered vertically by wy (0..255), column[0] = first. The
// lanes never overflow (255 * 256 fits 16 bits), so every width of loop below gives the same bits.
inline void FilterColumns(const uint32_t* r0, const uint32_t* r1, int first, int last, int wy, uint64_t* column) {
    int x = first;
#if defined(BRAMBLIX_AVX2_SPANS)
    if (last - first >= 3 && HasAvx2()) x = FilterColumns4(r0, r1, first, last, wy, column);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wyv = _mm_set1_epi16(static_cast<short>(wy)), iwyv = _mm_set1_epi16(static_cast<short>(256 - wy));
    for (; x + 1 <= last; x += 2) {
        const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + x)), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + x)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(column + (x - first)),
                         _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, iwyv), _mm_mullo_epi16(b, wyv)), 8));
    }
    if (x == last) {
        const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(r0[x])), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(r1[x])), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(column + (x - first)),
                         _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, iwyv), _mm_mullo_epi16(b, wyv)), 8));
    }
#else
    const uint32_t w = static_cast<uint32_t>(wy);
    for (; x <= last; ++x) {
        uint64_t out = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t a = (r0[x] >> (8 * c)) & 255u, b = (r1[x] >> (8 * c)) & 255u;
            out |= static_cast<uint64_t>(((a * (256u - w) + b * w) >> 8) & 0xFFFFu) << (16 * c);
        }
        column[x - first] = out;
    }
#endif
}

#if defined(BRAMBLIX_AVX2_SPANS)
// A plain colour's multipliers (0..256) on the four lanes of each of four pixels.
__attribute__((target("avx2"))) inline __m256i ColourLanes8(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    const uint64_t four = static_cast<uint64_t>(b) | (static_cast<uint64_t>(g) << 16) |
                          (static_cast<uint64_t>(r) << 32) | (static_cast<uint64_t>(a) << 48);
    return _mm256_set1_epi64x(static_cast<long long>(four));
}

// d * (255 - alpha of s) / 255 + s on four pixels in 16-bit lanes, rounded as the one-pixel "over" rounds.
__attribute__((target("avx2"))) inline __m256i Over8(__m256i d, __m256i s) {
    __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    __m256i x = _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha));
    x = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_srli_epi16(x, 8)), 8);
    return _mm256_add_epi16(x, s);
}

// l and r blended by w (0..256) in 16-bit lanes, then the plain colour.
template <bool Colour>
__attribute__((target("avx2"))) inline __m256i Lerp8(__m256i l, __m256i r, __m256i w, __m256i mul) {
    const __m256i iw = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
    __m256i p = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(l, iw), _mm256_mullo_epi16(r, w)), 8);
    if constexpr (Colour) p = _mm256_srli_epi16(_mm256_mullo_epi16(p, mul), 8);
    return p;
}

// Eight pixels from filtered columns (left and weight point at the first): pixel k blends columns left[k] and
// left[k] + step by weight[k], then takes the colour (Colour) and goes "over" out (Blend) or is stored. Pixels
// 0, 1, 4, 5 go in one register and 2, 3, 6, 7 in the other, the order in which a row of eight unpacks.
template <bool Colour, bool Blend>
__attribute__((target("avx2"))) inline void BlendEight(const uint64_t* column, const int32_t* left,
                                                       const int16_t* weight, int step, __m256i mul, uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i spreadA = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 8, 9, 8, 9, 8, 9, 8, 9,
                                             10, 11, 10, 11, 10, 11, 10, 11);
    const __m256i spreadB = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 12, 13, 12, 13, 12, 13,
                                             12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
    auto at = [&](int k, int o) { return static_cast<long long>(column[left[k] + o]); };
    const __m256i la = _mm256_set_epi64x(at(5, 0), at(4, 0), at(1, 0), at(0, 0));
    const __m256i ra = _mm256_set_epi64x(at(5, step), at(4, step), at(1, step), at(0, step));
    const __m256i lb = _mm256_set_epi64x(at(7, 0), at(6, 0), at(3, 0), at(2, 0));
    const __m256i rb = _mm256_set_epi64x(at(7, step), at(6, step), at(3, step), at(2, step));
    if constexpr (Blend) {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(la, ra), _mm256_or_si256(lb, rb));
        if (_mm256_testz_si256(any, any)) return;  // eight clear pixels leave the destination as it is
    }
    const __m256i w = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weight)));
    __m256i a = Lerp8<Colour>(la, ra, _mm256_shuffle_epi8(w, spreadA), mul);
    __m256i b = Lerp8<Colour>(lb, rb, _mm256_shuffle_epi8(w, spreadB), mul);
    __m256i* o = reinterpret_cast<__m256i*>(out);
    if constexpr (Blend) {
        const __m256i d = _mm256_loadu_si256(o);
        a = Over8(_mm256_unpacklo_epi8(d, zero), a);
        b = Over8(_mm256_unpackhi_epi8(d, zero), b);
    }
    _mm256_storeu_si256(o, _mm256_packus_epi16(a, b));
}

// The first n pixels eight at a time; returns how many were done (a multiple of eight).
template <bool Colour, bool Blend>
__attribute__((target("avx2"))) inline int BlendEights(const uint64_t* column, const int32_t* left,
                                                        const int16_t* weight, int n, int step, __m256i mul,
                                                        uint32_t* dst) {
    int k = 0;
    for (; k + 8 <= n; k += 8) BlendEight<Colour, Blend>(column, left + k, weight + k, step, mul, dst + k);
    return k;
}
#endif

}  // namespace engine::spanvec
