#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/render/Rasterizer.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// Patchy: texels come in runs of one kind (clear, opaque or see-through) several texels long, as in the art of
// hills and mountains, whose opaque and clear parts the fill leaves out or draws without blending.
std::shared_ptr<Texture> RandomTexture(std::mt19937& rng, int w, int h, bool opaque, bool patchy = false) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3), length(1, 12);
    int k = 0, left = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) rgba[i + static_cast<size_t>(c)] = static_cast<uint8_t>(byte(rng));
        if (!patchy || left-- <= 0) {
            k = kind(rng);
            left = length(rng);
        }
        rgba[i + 3] = opaque ? 255 : static_cast<uint8_t>(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
    }
    return Texture::FromRGBA(rgba.data(), w, h);
}

// One mix of draws for a batch: how many, and which kinds may appear.
struct CoverCase {
    const char* name;
    int draws;
    bool turned;      // quads at an angle (spans that start anywhere)
    bool varying;     // some draws with a colour per corner
    bool repeating;   // some textures repeat
    int bands;        // the rows filled in this many bands
    float largest = 70.0f;  // the widest and tallest draw (the target is 120 x 90)
    bool patchy = false;    // textures with runs of clear and of opaque texels, some of them drawn mirrored
    bool zoomed = false;    // draws span a fifth of the texture's width from anywhere in it, so many runs lie past them
};

class RasterCoverTest : public ::testing::TestWithParam<CoverCase> {};

// Filling a band in draw order while leaving out what later opaque draws cover must give the pixels of filling
// every polygon in turn: parts of spans cut in front of, behind and between covered columns, on a busy background.
TEST_P(RasterCoverTest, LeavingOutCoveredPixelsKeepsThePicture) {
    const CoverCase& c = GetParam();
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-30.0f, 130.0f), unit(0.0f, 1.0f), size(2.0f, c.largest);
    std::vector<std::shared_ptr<Texture>> textures;
    for (int i = 0; i < 6; ++i) {
        textures.push_back(c.patchy ? RandomTexture(rng, 20 + 9 * i, 6 + 2 * i, false, true)
                                    : RandomTexture(rng, 5 + 3 * i, 4 + 2 * i, i % 2 == 0));
    }
    int compared = 0;
    for (int round = 0; round < 30; ++round) {
        PixelBuffer background(120, 90);
        for (int i = 0; i < 120 * 90; ++i) {
            background.data()[i] = PixelBuffer::Premultiply(static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                                            static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
        }
        RasterBatch batch;
        for (int d = 0; d < c.draws; ++d) {
            // Clears now and then (a camera's background), which later opaque draws partly hide.
            if ((d == 0 && round % 2 == 0) || rng() % 11 == 0) {
                batch.AddFill(120, 90, PixelBuffer::Premultiply(static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                                                static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())));
            }
            RasterState st;
            const int kind = static_cast<int>(rng() % 8);
            st.texture = kind < 6 ? textures[static_cast<size_t>(kind)].get() : nullptr;
            st.blend = rng() % 7 == 0 ? BlendMode::Additive : rng() % 6 == 0 ? BlendMode::Opaque : BlendMode::Alpha;
            st.repeat = c.repeating && rng() % 2 == 0;
            st.filter = rng() % 4 == 0 ? FilterMode::Point : FilterMode::Bilinear;
            const float x = pos(rng), y = pos(rng) * 0.7f, w = size(rng), h = size(rng);
            const float skew = c.turned ? (unit(rng) - 0.5f) * w : 0.0f;
            Color color = rng() % 3 == 0 ? Color{unit(rng), unit(rng), unit(rng), 1.0f} : Color::white();
            float u0 = c.patchy && rng() % 3 == 0 ? 1.4f : 0.0f, u1 = 1.4f - u0;
            if (c.zoomed) {
                const float from = unit(rng) * 0.8f;
                u0 = rng() % 3 == 0 ? from + 0.2f : from;
                u1 = 2.0f * from + 0.2f - u0;
            }
            RasterVertex q[4] = {{x, y, u0, 1.3f, color},
                                 {x + w, y + skew, u1, 1.3f, color},
                                 {x + w - skew, y + h + skew, u1, -0.2f, color},
                                 {x - skew, y + h, u0, -0.2f, color}};
            if (c.varying && rng() % 3 == 0) q[2].color = Color{unit(rng), unit(rng), unit(rng), unit(rng)};
            static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
            batch.Add(120, 90, q, kIndices, 6, st);
        }
        std::vector<uint32_t> all(batch.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
        PixelBuffer plain = background, left = background;
        for (int b = 0; b < c.bands; ++b) {
            const int y0 = 90 * b / c.bands, y1 = 90 * (b + 1) / c.bands;
            for (size_t i = 0; i < batch.size(); ++i) batch.Fill(plain, i, y0, y1);
            batch.FillInOrder(left, all.data(), all.size(), y0, y1);
        }
        for (int i = 0; i < 120 * 90; ++i) {
            ASSERT_EQ(plain.data()[i], left.data()[i]) << c.name << ", round " << round << ", pixel " << i;
            compared += plain.data()[i] != background.data()[i];
        }
    }
    EXPECT_GT(compared, 2000) << "the draws changed pixels to compare";
}

// A clear reaches every pixel of the target, corners and last column included, and where an opaque draw after it
// covers the target the draw's pixels are what is left.
TEST(RasterFillTest, AClearSetsEveryPixelAndLaterOpaqueDrawsReplaceIt) {
    const uint32_t value = PixelBuffer::Premultiply(40, 90, 200, 255), red = PixelBuffer::Premultiply(255, 0, 0, 255);
    PixelBuffer target(9, 6, 0x01020304u);
    RasterBatch batch;
    batch.AddFill(9, 6, value);
    RasterState st;
    st.blend = BlendMode::Opaque;
    RasterVertex q[4] = {{2, 1, 0, 0, Color::red()}, {5, 1, 0, 0, Color::red()}, {5, 4, 0, 0, Color::red()},
                         {2, 4, 0, 0, Color::red()}};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    batch.Add(9, 6, q, kIndices, 6, st);
    const uint32_t order[2] = {0, 1};
    batch.FillInOrder(target, order, 2, 0, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool inQuad = x >= 2 && x < 5 && y >= 1 && y < 4;
            EXPECT_EQ(target.row(y)[x], inQuad ? red : value) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, RasterCoverTest,
                         ::testing::Values(CoverCase{"upright", 12, false, false, false, 1},
                                           CoverCase{"turned", 12, true, false, false, 1},
                                           CoverCase{"turned, varying colours", 16, true, true, false, 2},
                                           CoverCase{"repeating, in bands", 16, false, false, true, 3},
                                           CoverCase{"many, turned and repeating", 40, true, true, true, 4},
                                           CoverCase{"many small, upright", 120, false, false, false, 2, 16.0f},
                                           CoverCase{"patchy art, upright", 14, false, false, false, 2, 110.0f, true},
                                           CoverCase{"patchy art, turned and varying", 20, true, true, true, 3, 110.0f, true},
                                           CoverCase{"patchy art, zoomed in", 14, false, false, false, 2, 110.0f, true, true}),
                         [](const ::testing::TestParamInfo<CoverCase>& param) {
                             std::string n = param.param.name;
                             for (char& ch : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

}  // namespace
