/*
 * Writes pictures with WritePngRgb, reads them back with a decoder of its own and compares them
 * pixel by pixel. Decode walks the chunks, checks and gathers them, inflates the image data and
 * undoes the row filters, and reports the first thing wrong in words. The tests use it for many
 * sizes and worker counts and for a picture without pixels, then check that impossible paths and
 * sizes are refused. Files go to the temporary folder under names that carry the process id.
 */
#include "engine/platform/PngWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/render/RenderWorkers.h"

namespace {

using engine::RenderWorkers;

// A strict reader of what the writer makes, written from the file format alone (not from the writer): every
// chunk's CRC checked, IDAT inflated by zlib (which checks the stream's Adler-32), rows unfiltered.
struct Decoded {
    // Set only after the last row is decoded. The width and height may already be filled in when
    // decoding fails, so they count only when this is true.
    bool ok = false;
    std::string why;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// PNG stores its numbers with the highest byte first: 0, 0, 1, 0x40 reads as 320. Each byte is
// widened before the shift, because a plain int would overflow into its sign bit for a first byte
// of 0x80 or more.
uint32_t BigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

Decoded Decode(const std::string& path) {
    Decoded d;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) {
        d.why = "no PNG signature";
        return d;
    }
    std::vector<uint8_t> idat;
    bool ended = false;
    for (size_t at = 8; at < file.size() && !ended;) {
        // An empty chunk still takes 12 bytes: 4 of length, 4 of type and 4 of CRC.
        if (file.size() - at < 12) {
            d.why = "a chunk cut short";
            return d;
        }
        const uint32_t length = BigEndian(&file[at]);
        // Relies on the check above: with at least 12 bytes left the subtraction cannot wrap,
        // whereas adding 12 to a huge length could.
        if (length > file.size() - at - 12) {
            d.why = "a chunk longer than the file";
            return d;
        }
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* data = &file[at + 8];
        // The CRC covers the type and the data but not the length field, hence the start at 4 and
        // the 4 extra bytes.
        const uLong crc = crc32(0L, &file[at + 4], length + 4);
        if (crc != BigEndian(data + length)) {
            d.why = "bad CRC in " + type;
            return d;
        }
        if (type == "IHDR") {
            d.width = static_cast<int>(BigEndian(data));
            d.height = static_cast<int>(BigEndian(data + 4));
            // In the header, byte 8 is the bit depth, byte 9 the colour type, where 2 means RGB,
            // and byte 12 the interlace method.
            if (length != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) {
                d.why = "not 8-bit RGB without interlace";
                return d;
            }
        } else if (type == "IDAT") {
            // The image data may be split over several IDAT chunks that form one zlib stream, so
            // they are joined before inflating.
            idat.insert(idat.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended) {
        d.why = "no IEND";
        return d;
    }
    // Each row starts with one byte naming its filter: a row 5 pixels wide takes 16 bytes.
    const size_t rowBytes = static_cast<size_t>(d.width) * 3 + 1;
    // One byte more than the rows need, so a stream that is a byte too long fills it and fails the
    // size check.
    std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(d.height) + 1);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
        rawSize != rowBytes * static_cast<size_t>(d.height)) {
        d.why = "IDAT does not inflate to the rows";
        return d;
    }
    d.rgb.resize(static_cast<size_t>(d.width) * 3 * static_cast<size_t>(d.height));
    for (int y = 0; y < d.height; ++y) {
        const uint8_t* row = raw.data() + rowBytes * static_cast<size_t>(y);
        uint8_t* out = d.rgb.data() + (rowBytes - 1) * static_cast<size_t>(y);
        // Filter 0 leaves the row as it is, and 1 stores the difference from the pixel to the
        // left. The format has others, which are refused here instead of being decoded wrongly.
        if (row[0] > 1) {
            d.why = "a filter this reader does not know";
            return d;
        }
        for (size_t i = 0; i < rowBytes - 1; ++i) {
            // The byte three back is the same channel of the pixel to the left, already restored
            // in out; the first pixel has none and counts from 0. The cast wraps the sum at 256,
            // as the format asks: 250 + 10 gives 4.
            out[i] = static_cast<uint8_t>(row[1 + i] + (row[0] == 1 && i >= 3 ? out[i - 3] : 0));
        }
    }
    d.ok = true;
    return d;
}

// The process id keeps test runs that go on at the same time from overwriting each other's files.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("bramblix-png-" + name + "-" + std::to_string(getpid()) + ".png"))
        .string();
}

TEST(PngWriter, WritesTheFrameExactlyForAnySizeAndNumberOfBands) {
    struct Case {
        int width, height, stride, threads;
        const char* why;
    };
    // The stride counts pixels, not bytes. In the last case each row has 28 pixels beyond the
    // width, which are filled like the others and must not appear in the picture.
    const Case cases[] = {
        {1, 1, 1, 1, "one pixel"},
        {5, 3, 5, 4, "fewer rows than a band needs: one band"},
        {33, 40, 33, 2, "two bands of uneven rows"},
        {640, 361, 640, 8, "eight bands, an odd height"},
        {1280, 720, 1280, 3, "a game frame on three threads"},
        {100, 64, 128, 4, "rows further apart than the width"},
    };
    // The worker count is shared with other tests, so the value found here is put back after the
    // loop.
    const int before = RenderWorkers::count();
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        RenderWorkers::SetCount(c.threads);
        // Noise in the left half (no runs to find), flat colours and a gradient in the right half.
        std::vector<uint32_t> pixels(static_cast<size_t>(c.stride) * static_cast<size_t>(c.height));
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.stride; ++x) {
                // Red and blue swap every 7 columns, while green follows the row number and starts
                // again after 256 rows.
                const uint32_t flat = 0xFF000000u | (static_cast<uint32_t>(y & 0xFF) << 8) | ((x / 7) & 1 ? 0xFF0000u : 0x0000C0u);
                pixels[static_cast<size_t>(y) * static_cast<size_t>(c.stride) + static_cast<size_t>(x)] =
                    x < c.width / 2 ? static_cast<uint32_t>(random()) : flat;
            }
        }
        const std::string path = TempPath("frame");
        std::string error;
        ASSERT_TRUE(engine::WritePngRgb(path, pixels.data(), c.width, c.height, c.stride, &error)) << c.why << ": " << error;
        const Decoded d = Decode(path);
        // Removed before the checks, so a picture that fails to decode leaves no file behind.
        std::filesystem::remove(path);
        ASSERT_TRUE(d.ok) << c.why << ": " << d.why;
        ASSERT_EQ(d.width, c.width) << c.why;
        ASSERT_EQ(d.height, c.height) << c.why;
        // Mismatches are counted and reported once; a check for each of the 921600 pixels of the
        // largest frame could flood the output.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(c.stride) + static_cast<size_t>(x)];
                const uint8_t* rgb = &d.rgb[(static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)) * 3];
                // Pixels are packed as 0xAARRGGBB, so red is 16 bits up and green 8. The alpha,
                // random in the noise, is not compared.
                wrong += rgb[0] != static_cast<uint8_t>(p >> 16) || rgb[1] != static_cast<uint8_t>(p >> 8) ||
                         rgb[2] != static_cast<uint8_t>(p);
            }
        }
        EXPECT_EQ(wrong, 0) << c.why;
    }
    RenderWorkers::SetCount(before);
}

TEST(PngWriter, NoPixelsWriteABlackPicture) {
    const std::string path = TempPath("black");
    std::string error;
    // With null pixels a stride of 0 is accepted, since there are no rows to step through.
    ASSERT_TRUE(engine::WritePngRgb(path, nullptr, 320, 200, 0, &error)) << error;
    const Decoded d = Decode(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(d.ok) << d.why;
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 200);
    // Every one of the 320 * 200 * 3 = 192000 bytes must be zero.
    EXPECT_EQ(std::count(d.rgb.begin(), d.rgb.end(), uint8_t{0}), static_cast<long>(d.rgb.size()));
}

TEST(PngWriter, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    const uint32_t pixel = 0xFF102030u;
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {TempPath("missing") + "/no-such-folder/shot.png", "a folder that is not there"},
        {"/dev/full", "a device that is always full"},
    };
    for (const Case& c : cases) {
        if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) continue;  // a machine without one
        std::string error;
        EXPECT_FALSE(engine::WritePngRgb(c.path, &pixel, 1, 1, 1, &error)) << c.why;
        // The message must say what failed, not merely be filled in.
        EXPECT_NE(error.find("cannot write"), std::string::npos) << c.why << ": " << error;
    }
    EXPECT_FALSE(std::filesystem::exists(cases[0].path)) << "nothing is left where the folder is missing";
    std::string error;
    // A width of 0 has nothing to write, and a stride of 2 under a width of 4 would make the rows
    // overlap, so both are refused.
    EXPECT_FALSE(engine::WritePngRgb(TempPath("empty"), &pixel, 0, 1, 1, &error));
    EXPECT_FALSE(engine::WritePngRgb(TempPath("narrow"), &pixel, 4, 1, 2, &error)) << "rows closer than the width";
}

}  // namespace
