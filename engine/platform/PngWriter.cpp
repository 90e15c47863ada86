#include "engine/platform/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/render/RenderWorkers.h"

namespace engine {
namespace {

void PutBigEndian(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

// One band of rows, filtered ("sub": each byte less the one three to its left) a row at a time into a small
// buffer and deflated on its own. Bands but the last end on a byte boundary without closing the stream, so the
// pieces follow one another as one valid stream; the checksums of the whole (the stream's Adler-32 over the
// filtered rows, the chunk's CRC over the compressed bytes) are joined from the bands' own.
struct Band {
    std::vector<uint8_t> compressed;  // raw deflate
    uLong adler = 1;                  // of the filtered rows
    uLong crc = 0;                    // of `compressed`
    bool ok = false;
};

void CompressBand(const uint32_t* pixels, int width, int stride, int y0, int y1, bool last, Band& band) {
    const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
    std::vector<uint8_t> row(rowBytes);
    z_stream z{};
    // Raw deflate (no zlib wrapper: the file has one around all bands), fastest level, run-length matches.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
    band.compressed.resize(deflateBound(&z, static_cast<uLong>(rowBytes * static_cast<size_t>(y1 - y0))) + 16);
    z.next_out = band.compressed.data();
    z.avail_out = static_cast<uInt>(band.compressed.size());
    bool ok = true;
    for (int y = y0; y < y1 && ok; ++y) {
        row[0] = 1;  // sub
        if (pixels) {
            const uint32_t* in = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
            uint8_t* out = row.data() + 1;
            uint32_t prev = 0;
            for (int x = 0; x < width; ++x) {
                const uint32_t p = in[x];
                out[0] = static_cast<uint8_t>((p >> 16) - (prev >> 16));
                out[1] = static_cast<uint8_t>((p >> 8) - (prev >> 8));
                out[2] = static_cast<uint8_t>(p - prev);
                out += 3;
                prev = p;
            }
        } else {
            std::fill(row.begin() + 1, row.end(), uint8_t{0});
        }
        band.adler = adler32(band.adler, row.data(), static_cast<uInt>(rowBytes));
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(rowBytes);
        const bool lastRow = y + 1 == y1;
        const int rc = deflate(&z, lastRow ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH);
        ok = lastRow && last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
    }
    band.ok = ok;
    band.compressed.resize(band.compressed.size() - z.avail_out);
    band.crc = crc32(0L, band.compressed.data(), static_cast<uInt>(band.compressed.size()));
    deflateEnd(&z);
}

}  // namespace

bool WritePngRgb(const std::string& path, const uint32_t* pixels, int width, int height, int stride,
                 std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24) || (pixels && stride < width)) {
        return fail("nothing to write");
    }

    // Bands of rows filtered and compressed in parallel on the render workers.
    const int bands = std::max(1, std::min(RenderWorkers::count(), height / 16));
    std::vector<Band> parts(static_cast<size_t>(bands));
    RenderWorkers::Run(bands, [&](int b) {
        CompressBand(pixels, width, stride, height * b / bands, height * (b + 1) / bands, b == bands - 1,
                     parts[static_cast<size_t>(b)]);
    });
    const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
    const uint8_t zlibHeader[2] = {0x78, 0x01};  // deflate, 32K window, fastest
    size_t idatSize = sizeof zlibHeader + 4;     // and the Adler-32 at the end
    uLong adler = 1;
    for (int b = 0; b < bands; ++b) {
        const Band& band = parts[static_cast<size_t>(b)];
        if (!band.ok) return fail("cannot compress " + path);
        idatSize += band.compressed.size();
        const int rows = height * (b + 1) / bands - height * b / bands;
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(rowBytes * static_cast<size_t>(rows)));
    }
    if (idatSize > 0x7FFFFFFFu) return fail("too large to write as one picture: " + path);

    uint8_t head[8 + 25 + 8 + 2];  // signature, IHDR chunk, IDAT length and type, zlib header
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::copy(signature, signature + 8, head);
    uint8_t* ihdr = head + 8;
    PutBigEndian(ihdr, 13);
    std::copy_n("IHDR", 4, ihdr + 4);
    PutBigEndian(ihdr + 8, static_cast<uint32_t>(width));
    PutBigEndian(ihdr + 12, static_cast<uint32_t>(height));
    const uint8_t format[5] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, adaptive filters, no interlace
    std::copy(format, format + 5, ihdr + 16);
    PutBigEndian(ihdr + 21, static_cast<uint32_t>(crc32(0L, ihdr + 4, 17)));
    uint8_t* idat = head + 8 + 25;
    PutBigEndian(idat, static_cast<uint32_t>(idatSize));
    std::copy_n("IDAT", 4, idat + 4);
    std::copy(zlibHeader, zlibHeader + 2, idat + 8);
    // The chunk's CRC covers its type and data: the type and zlib header here, then each band in turn.
    uLong crc = crc32(0L, idat + 4, 6);
    for (const Band& band : parts) {
        crc = crc32_combine(crc, band.crc, static_cast<z_off_t>(band.compressed.size()));
    }
    uint8_t tail[4 + 4 + 12];  // Adler-32, IDAT's CRC, the IEND chunk
    PutBigEndian(tail, static_cast<uint32_t>(adler));
    crc = crc32(crc, tail, 4);
    PutBigEndian(tail + 4, static_cast<uint32_t>(crc));
    PutBigEndian(tail + 8, 0);
    std::copy_n("IEND", 4, tail + 12);
    PutBigEndian(tail + 16, static_cast<uint32_t>(crc32(0L, tail + 12, 4)));

    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!out) return fail("cannot write " + path);
    bool written = std::fwrite(head, 1, sizeof head, out.get()) == sizeof head;
    for (const Band& band : parts) {
        written = written && std::fwrite(band.compressed.data(), 1, band.compressed.size(), out.get()) ==
                                 band.compressed.size();
    }
    written = written && std::fwrite(tail, 1, sizeof tail, out.get()) == sizeof tail;
    written = std::fclose(out.release()) == 0 && written;
    if (!written) {
        std::error_code ec;
        // Half a picture is worse than none (but what is not a plain file, a device say, is not ours to remove).
        if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
        return fail("cannot write " + path);
    }
    return true;
}

}  // namespace engine
