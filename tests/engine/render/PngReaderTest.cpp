// The quick PNG reader must give exactly the pixels the general decoder gives, and must hand back every file it
// does not fully understand rather than guess.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/render/PngReader.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(int w, int h, int comp, const Bytes& px) {
    Bytes out;
    // The callback is a plain function pointer and cannot capture, so the output vector travels
    // through the context argument. Data is appended, which works for one call or several.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<Bytes*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, comp, px.data(), w * comp);
    return out;
}

// The general decoder's pixels, premultiplied as textures keep them; empty when it cannot read the file.
PixelBuffer Reference(const Bytes& file) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds, while n receives the file's own channel
    // count and is not used.
    unsigned char* rgba = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
    if (!rgba) return {};
    PixelBuffer b = PixelBuffer::FromRGBA(rgba, w, h);
    // The decoder's memory is freed here, so b must hold its own pixels by now.
    stbi_image_free(rgba);
    return b;
}

::testing::AssertionResult SamePixels(const PixelBuffer& a, const PixelBuffer& b) {
    // Sizes are compared first, since the loop below walks both buffers with one index and would
    // run past the end of a smaller one.
    if (a.width() != b.width() || a.height() != b.height()) {
        return ::testing::AssertionFailure() << a.width() << "x" << a.height() << " against " << b.width() << "x"
                                             << b.height();
    }
    const size_t n = static_cast<size_t>(a.width()) * static_cast<size_t>(a.height());
    for (size_t i = 0; i < n; ++i) {
        if (a.data()[i] != b.data()[i]) return ::testing::AssertionFailure() << "pixel " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

// Random pixels make the writer pick every row filter; alpha is drawn from 0, 255 and the values between.
Bytes Noise(int w, int h, int comp, unsigned seed) {
    // The seed is fixed by the caller, so a failing picture comes out the same on the next run.
    std::mt19937 rng(seed);
    Bytes px(static_cast<size_t>(w * h * comp));
    for (size_t i = 0; i < px.size(); ++i) {
        uint8_t v = static_cast<uint8_t>(rng());
        // For example 201 becomes 0, 202 becomes 255 and 200 stays. Premultiplying treats these
        // differently: 0 wipes the colour, 255 keeps it and the rest need rounding.
        if (comp == 4 && i % 4 == 3) v = (v % 3 == 0) ? 0 : (v % 3 == 1) ? 255 : v;
        // Rows of a short repeating pattern between the noisy ones, so "up" and "sub" win some rows.
        if ((i / static_cast<size_t>(w * comp)) % 3 == 0) v = static_cast<uint8_t>(i % 7);
        px[i] = v;
    }
    return px;
}

}  // namespace

TEST(PngReaderTest, EveryShippedPictureTakesTheQuickPathAndDecodesAsTheGeneralDecoderDoes) {
    int count = 0;
    // The source folder is a string set at compile time, so the test does not depend on the
    // directory it is run from.
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(BRAMBLIX_SOURCE_DIR) + "/content")) {
        if (e.path().extension() != ".png") continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The extra parentheses round the first argument keep this from being parsed as a function
        // declaration.
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        PixelBuffer quick;
        ASSERT_TRUE(DecodeSimplePng(file.data(), file.size(), quick)) << e.path();
        EXPECT_TRUE(SamePixels(quick, Reference(file))) << e.path();
        ++count;
    }
    // Without this the test would pass with nothing checked if the folder held no pictures.
    EXPECT_GT(count, 50);
}

TEST(PngReaderTest, RgbAndRgbaOfAnySizeMatchTheGeneralDecoderBitForBit) {
    const struct {
        int w, h, comp;
    } cases[] = {{1, 1, 4}, {1, 1, 3}, {7, 5, 4}, {7, 5, 3}, {64, 33, 4}, {33, 64, 3}, {300, 2, 4}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        Bytes file = Encode(c.w, c.h, c.comp, Noise(c.w, c.h, c.comp, seed++));
        PixelBuffer quick;
        ASSERT_TRUE(DecodeSimplePng(file.data(), file.size(), quick)) << c.w << "x" << c.h << "x" << c.comp;
        EXPECT_TRUE(SamePixels(quick, Reference(file))) << c.w << "x" << c.h << "x" << c.comp;
    }
}

// What the quick path must refuse; Texture::LoadFile then still reads what the general decoder reads.
TEST(PngReaderTest, FilesOutsideTheQuickPathAreHandedBackAndStillLoadAsTheGeneralDecoderReadsThem) {
    // The RGB file is the base for the damaged variants below and is itself of a kind the quick
    // path accepts, so a refusal comes from the change made to it.
    const Bytes rgb = Encode(9, 6, 3, Noise(9, 6, 3, 7));
    const Bytes grey = Encode(9, 6, 1, Noise(9, 6, 1, 8));
    auto withChunk = [&](const char* type, Bytes body) {
        // Inserted right after the header chunk (8 + 25 bytes); the CRC is left zero, which neither reader checks.
        Bytes f(rgb.begin(), rgb.begin() + 33);
        const uint32_t n = static_cast<uint32_t>(body.size());
        // A chunk is a length, a four-letter type, the body and a CRC. The length is written high
        // byte first, so 6 becomes 0, 0, 0, 6, and it counts the body alone.
        for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<uint8_t>(n >> s));
        f.insert(f.end(), type, type + 4);
        f.insert(f.end(), body.begin(), body.end());
        f.insert(f.end(), 4, 0);
        f.insert(f.end(), rgb.begin() + 33, rgb.end());
        return f;
    };
    Bytes interlaced = rgb;
    // Skips the 8 signature bytes and the chunk's 8 bytes of length and type, then takes the last
    // of the 13 header bytes, the interlace method. The pixel data stays as it was.
    interlaced[8 + 8 + 12] = 1;
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"grey", grey},
        {"an RGB colour key", withChunk("tRNS", {0, 1, 0, 2, 0, 3})},
        {"an unknown critical chunk", withChunk("ZZZZ", {1, 2, 3})},
        {"interlaced", interlaced},
        {"cut in its pixels", Bytes(rgb.begin(), rgb.begin() + static_cast<long>(rgb.size()) - 20)},
        {"no signature", Bytes(rgb.begin() + 1, rgb.end())},
    };
    const auto dir = std::filesystem::temp_directory_path() / "bramblix-png-reader-test";
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        PixelBuffer quick;
        EXPECT_FALSE(DecodeSimplePng(c.file.data(), c.file.size(), quick)) << c.what;
        EXPECT_TRUE(quick.empty()) << c.what << ": nothing is written when the file is handed back";
        const auto path = (dir / "case.png").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LoadFile opens the same path. Each case overwrites the file of the one before.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        std::string why;
        auto t = Texture::LoadFile(path, &why);
        PixelBuffer expected = Reference(c.file);
        // Which of these files can still be read is left to the general decoder: LoadFile has to
        // fail where it fails and match its pixels where it succeeds.
        if (expected.empty()) {
            EXPECT_FALSE(t) << c.what;
            EXPECT_FALSE(why.empty()) << c.what << ": the general decoder's reason is given";
        } else {
            ASSERT_TRUE(t) << c.what << ": " << why;
            EXPECT_TRUE(SamePixels(t->pixels(), expected)) << c.what;
        }
    }
    std::filesystem::remove_all(dir);
}
