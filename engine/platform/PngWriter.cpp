#include "engine/platform/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/render/RenderWorkers.h"

namespace engine {
namespace {

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    PutBigEndian(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

// One band of rows, filtered ("sub": each byte less the one three to its left) and deflated on its own. Bands
// but the last end on a byte boundary without closing the stream, so the pieces join into one valid stream.
struct Band {
    std::vector<uint8_t> raw;         // filter byte + filtered row, for every row of the band
    std::vector<uint8_t> compressed;  // raw deflate
    uLong adler = 1;
    bool ok = false;
};

void CompressBand(const uint8_t* rgba, int width, int y0, int y1, bool last, Band& band) {
    const size_t stride = static_cast<size_t>(width) * 3 + 1;
    band.raw.resize(stride * static_cast<size_t>(y1 - y0));
    for (int y = y0; y < y1; ++y) {
        const uint8_t* in = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        uint8_t* out = band.raw.data() + stride * static_cast<size_t>(y - y0);
        out[0] = 1;  // sub
        uint8_t prev[3] = {0, 0, 0};
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = in[x * 4 + c];
                out[1 + x * 3 + c] = static_cast<uint8_t>(v - prev[c]);
                prev[c] = v;
            }
        }
    }
    band.adler = adler32(1L, band.raw.data(), static_cast<uInt>(band.raw.size()));
    z_stream z{};
    // Raw deflate (no zlib wrapper: the file has one around all bands), fastest level, run-length matches.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
    band.compressed.resize(deflateBound(&z, static_cast<uLong>(band.raw.size())) + 16);
    z.next_in = band.raw.data();
    z.avail_in = static_cast<uInt>(band.raw.size());
    z.next_out = band.compressed.data();
    z.avail_out = static_cast<uInt>(band.compressed.size());
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
    band.compressed.resize(band.compressed.size() - z.avail_out);
    deflateEnd(&z);
}

}  // namespace

bool WritePngRgb(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!rgba || width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24)) return fail("nothing to write");

    // Bands of rows compressed in parallel on the render workers.
    const int bands = std::max(1, std::min(RenderWorkers::count(), height / 16));
    std::vector<Band> parts(static_cast<size_t>(bands));
    RenderWorkers::Run(bands, [&](int b) {
        CompressBand(rgba, width, height * b / bands, height * (b + 1) / bands, b == bands - 1,
                     parts[static_cast<size_t>(b)]);
    });
    std::vector<uint8_t> idat = {0x78, 0x01};  // zlib header: deflate, 32K window, fastest
    uLong adler = 1;
    for (const Band& band : parts) {
        if (!band.ok) return fail("cannot compress " + path);
        idat.insert(idat.end(), band.compressed.begin(), band.compressed.end());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.raw.size()));
    }
    PutBigEndian(idat, static_cast<uint32_t>(adler));

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    PutChunk(file, "IHDR", header.data(), header.size());
    PutChunk(file, "IDAT", idat.data(), idat.size());
    PutChunk(file, "IEND", nullptr, 0);

    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!out) return fail("cannot write " + path);
    if (std::fwrite(file.data(), 1, file.size(), out.get()) != file.size() || std::fflush(out.get()) != 0) {
        return fail("cannot write " + path);
    }
    return true;
}

}  // namespace engine
