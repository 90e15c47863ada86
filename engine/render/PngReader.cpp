#include "engine/render/PngReader.h"

#include <libdeflate.h>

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
    std::vector<uint8_t> raw(rawSize);
    size_t produced = 0;
    libdeflate_decompressor* d = Decompressor();
    if (!d ||
        libdeflate_zlib_decompress(d, compressed.data(), compressed.size(), raw.data(), rawSize, &produced) !=
            LIBDEFLATE_SUCCESS ||
        produced != rawSize) {
        return false;
    }
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + y * (rowBytes + 1);
        const uint8_t* prior = y > 0 ? row - rowBytes : nullptr;
        const bool known = bpp == 4 ? Unfilter<4>(row[0], row + 1, prior, rowBytes)
                                    : Unfilter<3>(row[0], row + 1, prior, rowBytes);
        if (!known) return false;
    }

    PixelBuffer pixels(static_cast<int>(width), static_cast<int>(height));
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* s = raw.data() + y * (rowBytes + 1) + 1;
        uint32_t* o = pixels.row(static_cast<int>(y));
        if (bpp == 4) {
            // Fully opaque and fully clear texels are most of any picture; both premultiply to the same bits.
            for (size_t x = 0; x < width; ++x, s += 4) {
                const uint8_t a = s[3];
                o[x] = a == 255 ? 0xFF000000u | (static_cast<uint32_t>(s[0]) << 16) |
                                      (static_cast<uint32_t>(s[1]) << 8) | s[2]
                       : a == 0 ? 0u
                                : PixelBuffer::Premultiply(s[0], s[1], s[2], a);
            }
        } else {
            for (size_t x = 0; x < width; ++x, s += 3) {
                o[x] = 0xFF000000u | (static_cast<uint32_t>(s[0]) << 16) | (static_cast<uint32_t>(s[1]) << 8) | s[2];
            }
        }
    }
    out = std::move(pixels);
    return true;
}

}  // namespace engine
