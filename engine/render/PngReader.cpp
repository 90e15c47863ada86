#include "engine/render/PngReader.h"

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

namespace {

uint32_t ReadBE32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

bool TypeIs(const uint8_t* p, const char* t) { return std::memcmp(p, t, 4) == 0; }

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_decompressor* Decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(libdeflate_alloc_decompressor());
    return d.get();
}

// The predictor without branches: it runs for most bytes of most rows of painted art.
inline int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    return pa <= pb && pa <= pc ? a : bc;
}

// Undoes one row's filter in place; `prior` is the row above, already unfiltered (null for the first row, which
// the format treats as a row of zeros). The first pixel has no left neighbour (taken as zero).
template <size_t Bpp>
bool Unfilter(int filter, uint8_t* row, const uint8_t* prior, size_t bytes) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (size_t i = Bpp; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - Bpp]);
            return true;
        case 2:
            if (prior) {
                for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
            }
            return true;
        case 3:
            if (!prior) {
                for (size_t i = Bpp; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + (row[i - Bpp] >> 1));
                return true;
            }
            for (size_t i = 0; i < Bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
            for (size_t i = Bpp; i < bytes; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + ((row[i - Bpp] + prior[i]) >> 1));
            }
            return true;
        case 4:
            // With no row above, the predictor is always the left neighbour: the "sub" filter.
            if (!prior) return Unfilter<Bpp>(1, row, prior, bytes);
            for (size_t i = 0; i < Bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
            for (size_t i = Bpp; i < bytes; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - Bpp], prior[i], prior[i - Bpp]));
            }
            return true;
        default:
            return false;
    }
}

#if defined(__SSE2__)
// Four-byte pixels: each pixel depends on the one to its left, but its four channels go together in one
// register. Every step gives the same bytes as the loops above (RGBA rows of painted art are mostly Paeth).
inline __m128i Load4(const uint8_t* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline void Store4(uint8_t* p, __m128i v) {
    const int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}
inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

template <>
bool Unfilter<4>(int filter, uint8_t* row, const uint8_t* prior, size_t bytes) {
    if (filter == 0) return true;
    if (filter == 2) {
        if (prior) {
            for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
        }
        return true;
    }
    if (filter == 1 || (filter == 4 && !prior)) {
        __m128i a = _mm_setzero_si128();
        for (size_t i = 0; i < bytes; i += 4) {
            a = _mm_add_epi8(a, Load4(row + i));
            Store4(row + i, a);
        }
        return true;
    }
    const __m128i zero = _mm_setzero_si128();
    switch (filter) {
        case 3: {
            __m128i a = zero;
            const __m128i one = _mm_set1_epi8(1);
            for (size_t i = 0; i < bytes; i += 4) {
                if (!prior) {
                    // Half the left neighbour only (a floor, as pavg rounds up).
                    const __m128i half = _mm_sub_epi8(_mm_avg_epu8(a, zero), _mm_and_si128(a, one));
                    a = _mm_add_epi8(Load4(row + i), half);
                } else {
                    const __m128i b = Load4(prior + i);
                    const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
                    a = _mm_add_epi8(Load4(row + i), avg);
                }
                Store4(row + i, a);
            }
            return true;
        }
        case 4: {
            __m128i a = zero, c = zero;  // left and upper left, as 16-bit lanes
            for (size_t i = 0; i < bytes; i += 4) {
                const __m128i b = _mm_unpacklo_epi8(Load4(prior + i), zero);
                const __m128i x = _mm_unpacklo_epi8(Load4(row + i), zero);
                const __m128i pa = Abs16(_mm_sub_epi16(b, c));
                const __m128i pb = Abs16(_mm_sub_epi16(a, c));
                const __m128i pc = Abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
                const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
                // Ties go to the left, then to the one above, as the format says.
                __m128i nearest = Select(_mm_cmpeq_epi16(smallest, pb), b, c);
                nearest = Select(_mm_cmpeq_epi16(smallest, pa), a, nearest);
                const __m128i out = _mm_and_si128(_mm_add_epi16(x, nearest), _mm_set1_epi16(0xFF));
                Store4(row + i, _mm_packus_epi16(out, zero));
                a = out;
                c = b;
            }
            return true;
        }
        default:
            return false;
    }
}
#endif

}  // namespace

bool DecodeSimplePng(const uint8_t* data, size_t size, PixelBuffer& out) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
    size_t at = 8;
    uint32_t width = 0, height = 0;
    int colourType = -1;
    std::vector<uint8_t> compressed;
    bool ended = false;
    for (bool first = true; at + 12 <= size; first = false) {
        const uint32_t length = ReadBE32(data + at);
        const uint8_t* type = data + at + 4;
        const uint8_t* body = data + at + 8;
        if (length > size - at - 12) return false;
        if (first) {
            // Only what this reader can take: 8-bit RGB or RGBA, deflate, the standard filters, no interlacing.
            if (!TypeIs(type, "IHDR") || length != 13) return false;
            width = ReadBE32(body);
            height = ReadBE32(body + 4);
            colourType = body[9];
            if (body[8] != 8 || (colourType != 2 && colourType != 6) || body[10] != 0 || body[11] != 0 ||
                body[12] != 0) {
                return false;
            }
            // Far beyond any art; the general decoder keeps its own limits for such files.
            if (width == 0 || height == 0 || width > 16384 || height > 16384) return false;
        } else if (TypeIs(type, "IDAT")) {
            compressed.insert(compressed.end(), body, body + length);
        } else if (TypeIs(type, "IEND")) {
            ended = true;
            break;
        } else if ((type[0] & 0x20) == 0 || TypeIs(type, "tRNS")) {
            // A chunk that changes the pixels (a palette, a colour key, anything critical and unknown).
            return false;
        }
        at += 12 + static_cast<size_t>(length);
    }
    if (!ended || compressed.empty()) return false;

    const size_t bpp = colourType == 6 ? 4 : 3;
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    const size_t rawSize = (rowBytes + 1) * height;
    const size_t count = static_cast<size_t>(width) * height;
    // RGBA rows are inflated into the texture's own storage and converted in place, front to back (each pixel
    // lands at or before where its bytes were read, after they were read): one big buffer, not two, which
    // halves the fresh pages the kernel has to hand out. RGB pixels grow on conversion and need their own.
    std::vector<uint32_t> store((bpp == 4 ? rawSize + 3 : count * 4) / 4);
    std::vector<uint8_t> separate(bpp == 4 ? 0 : rawSize);
    uint8_t* raw = bpp == 4 ? reinterpret_cast<uint8_t*>(store.data()) : separate.data();
    size_t produced = 0;
    libdeflate_decompressor* d = Decompressor();
    if (!d ||
        libdeflate_zlib_decompress(d, compressed.data(), compressed.size(), raw, rawSize, &produced) !=
            LIBDEFLATE_SUCCESS ||
        produced != rawSize) {
        return false;
    }
    // All rows first: each one's filter reads the row above as it was before conversion.
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = raw + y * (rowBytes + 1);
        const uint8_t* prior = y > 0 ? row - rowBytes : nullptr;
        const bool known = bpp == 4 ? Unfilter<4>(row[0], row + 1, prior, rowBytes)
                                    : Unfilter<3>(row[0], row + 1, prior, rowBytes);
        if (!known) return false;
    }

    for (size_t y = 0; y < height; ++y) {
        const uint8_t* s = raw + y * (rowBytes + 1) + 1;
        uint32_t* o = store.data() + y * width;
        if (bpp == 4) {
            // Fully opaque and fully clear texels are most of any picture; both premultiply to the same bits.
            for (size_t x = 0; x < width; ++x, s += 4) {
                const uint8_t r = s[0], g = s[1], b = s[2], a = s[3];
                o[x] = a == 255 ? 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b
                       : a == 0 ? 0u
                                : PixelBuffer::Premultiply(r, g, b, a);
            }
        } else {
            for (size_t x = 0; x < width; ++x, s += 3) {
                o[x] = 0xFF000000u | (static_cast<uint32_t>(s[0]) << 16) | (static_cast<uint32_t>(s[1]) << 8) | s[2];
            }
        }
    }
    store.resize(count);
    out = PixelBuffer::Adopt(static_cast<int>(width), static_cast<int>(height), std::move(store));
    return true;
}

}  // namespace engine
