#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "engine/render/Rasterizer.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// A texture with clear, half-clear and opaque texels, so that the blend sees every kind of source. Plain rows:
// every texel of a row is the row's one colour (a gradient sky). Clear rows: rows 0 to 2 of every five are clear
// (the gaps of a pattern).
std::shared_ptr<Texture> NoisyTexture(std::mt19937& rng, int w, int h, bool opaque, bool plainRows = false,
                                      bool clearRows = false) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (plainRows && i % static_cast<size_t>(w * 4) != 0) {
            std::copy(rgba.begin() + static_cast<std::ptrdiff_t>(i) - 4, rgba.begin() + static_cast<std::ptrdiff_t>(i),
                      rgba.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        for (int c = 0; c < 3; ++c) rgba[i + static_cast<size_t>(c)] = static_cast<uint8_t>(byte(rng));
        int k = kind(rng);
        rgba[i + 3] = opaque ? 255 : static_cast<uint8_t>(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
        if (clearRows && (i / static_cast<size_t>(w * 4)) % 5 < 3) rgba[i + 3] = 0;
    }
    return Texture::FromRGBA(rgba.data(), w, h);
}

struct SpanCase {
    const char* name;
    bool repeat;
    bool opaqueTexture;
    bool tinted;      // a plain colour other than white multiplies the texels
    bool turned;      // texture coordinates change down the row too
    float texelsPerPixel;  // below zero: the texture mirrored
    float largest = 60.0f;  // the widest quad (the target is 100 pixels wide)
    bool plainRows = false;  // every row of the texture one colour
    int textureWidth = 0;    // 0: from 3 to 19 texels
    bool clearRows = false;  // some rows of the texture clear
};

class RasterSpanTest : public ::testing::TestWithParam<SpanCase> {
protected:
    void TearDown() override { Rasterizer::SetVectorSpans(true); }
};

// The four-pixel loops must give what the one-pixel loop gives, over random quads of every size and placement, on
// a busy background (the blend reads it). They round every step as the one-pixel loop does, so the pictures are
// the same to the bit (one level of a channel would still be invisible, but exact equality catches more).
TEST_P(RasterSpanTest, VectorLoopsMatchTheOnePixelLoop) {
    const SpanCase& c = GetParam();
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-20.0f, 120.0f), unit(0.0f, 1.0f), size(1.0f, c.largest);
    int worst = 0, compared = 0;
    for (int round = 0; round < 60; ++round) {
        const int texWidth = c.textureWidth > 0 ? c.textureWidth + round : 3 + round % 17;
        auto tex = NoisyTexture(rng, texWidth, 2 + round % 13, c.opaqueTexture, c.plainRows, c.clearRows);
        PixelBuffer background(100, 80);
        for (int i = 0; i < 100 * 80; ++i) {
            background.data()[i] = PixelBuffer::Premultiply(static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                                            static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
        }
        RasterState st;
        st.texture = tex.get();
        st.repeat = c.repeat;
        st.filter = FilterMode::Bilinear;
        const float x = pos(rng), y = pos(rng) * 0.8f, w = size(rng), h = size(rng);
        const float du = w * c.texelsPerPixel / static_cast<float>(tex->width());
        const float dv = h * c.texelsPerPixel / static_cast<float>(tex->height());
        const float u0 = unit(rng) - 0.5f, v0 = unit(rng) - 0.5f, skew = c.turned ? 0.37f * du : 0.0f;
        const Color color = c.tinted ? Color{unit(rng), unit(rng), unit(rng), 0.2f + 0.8f * unit(rng)} : Color::white();
        RasterVertex q[4] = {{x, y, u0, v0 + dv, color},
                             {x + w, y, u0 + du, v0 + dv + skew, color},
                             {x + w, y + h, u0 + du, v0 + skew, color},
                             {x, y + h, u0, v0, color}};
        PixelBuffer scalar = background, vector = background;
        Rasterizer::SetVectorSpans(false);
        Rasterizer::DrawQuad(scalar, q, st);
        if (!Rasterizer::SetVectorSpans(true)) GTEST_SKIP() << "this build has no vector loops";
        Rasterizer::DrawQuad(vector, q, st);
        for (int i = 0; i < 100 * 80; ++i) {
            const uint32_t a = scalar.data()[i], b = vector.data()[i];
            for (int shift = 0; shift < 32; shift += 8) {
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255u) - static_cast<int>((b >> shift) & 255u)));
            }
            compared += a != background.data()[i];
        }
    }
    EXPECT_EQ(worst, 0) << c.name;
    EXPECT_GT(compared, 1000) << "the quads drew something to compare";
}

INSTANTIATE_TEST_SUITE_P(Spans, RasterSpanTest,
                         ::testing::Values(SpanCase{"clamped", false, false, false, false, 0.7f},
                                           SpanCase{"clamped and tinted", false, false, true, false, 1.3f},
                                           SpanCase{"clamped, turned", false, false, false, true, 0.9f},
                                           SpanCase{"opaque, magnified", false, true, false, false, 0.2f},
                                           SpanCase{"opaque and tinted", false, true, true, true, 1.0f},
                                           SpanCase{"upright, wider than the target", false, false, true, false, 0.83f, 160.0f},
                                           SpanCase{"upright, two texels a pixel", false, true, false, false, 1.98f, 160.0f},
                                           SpanCase{"upright, past two texels a pixel", false, false, false, false, 2.1f},
                                           SpanCase{"repeating", true, false, false, false, 2.5f},
                                           SpanCase{"repeating opaque, turned", true, true, false, true, 3.0f},
                                           SpanCase{"repeating and tinted", true, false, true, false, 1.7f},
                                           SpanCase{"repeating, upright, a texel a pixel", true, false, false, false, 1.0f, 160.0f},
                                           SpanCase{"repeating opaque, upright, magnified", true, true, true, false, 0.3f, 160.0f},
                                           SpanCase{"plain rows, upright", false, false, false, false, 0.4f, 160.0f, true},
                                           SpanCase{"plain opaque rows, tinted", false, true, true, false, 0.05f, 160.0f, true},
                                           SpanCase{"plain rows, repeating", true, false, false, false, 0.6f, 160.0f, true},
                                           SpanCase{"repeating, upright, wide texture", true, false, false, false, 1.0f, 60.0f, false, 290},
                                           SpanCase{"repeating, mirrored, wide texture", true, false, false, false, -1.2f, 60.0f, false, 290},
                                           SpanCase{"repeating, upright, clear rows", true, false, true, false, 0.7f, 160.0f, false, 0, true}),
                         [](const ::testing::TestParamInfo<SpanCase>& param) {
                             std::string n = param.param.name;
                             for (char& ch : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

// A picture put down texel for texel with nearest sampling (how cached pictures go back on the screen; sides of
// powers of two keep the steps exact), at whole pixel offsets that also push it off every side of the target: the
// copy loop must give the one-pixel loop's pixels, clear texels leaving the background, half-clear ones blending.
TEST(RasterCopyTest, TexelForTexelMatchesTheOnePixelLoop) {
    std::mt19937 rng(99);
    const struct {
        int x, y;
        bool opaque;
    } cases[] = {{5, 4, false}, {-7, 30, false}, {70, -6, false}, {81, 61, true}, {3, 2, true}};
    for (const auto& c : cases) {
        auto tex = NoisyTexture(rng, 32, 16, c.opaque);
        tex->filterMode = FilterMode::Point;
        PixelBuffer background(100, 80);
        for (int i = 0; i < 100 * 80; ++i) background.data()[i] = static_cast<uint32_t>(rng()) | 0xFF000000u;
        RasterState st;
        st.texture = tex.get();
        st.filter = FilterMode::Point;
        const float x = static_cast<float>(c.x), y = static_cast<float>(c.y);
        RasterVertex q[4] = {{x, y + 16, 0, 0, Color::white()},
                             {x + 32, y + 16, 1, 0, Color::white()},
                             {x + 32, y, 1, 1, Color::white()},
                             {x, y, 0, 1, Color::white()}};
        PixelBuffer scalar = background, vector = background;
        Rasterizer::SetVectorSpans(false);
        Rasterizer::DrawQuad(scalar, q, st);
        if (!Rasterizer::SetVectorSpans(true)) GTEST_SKIP() << "this build has no vector loops";
        Rasterizer::DrawQuad(vector, q, st);
        int changed = 0, differ = 0;
        for (int i = 0; i < 100 * 80; ++i) {
            changed += scalar.data()[i] != background.data()[i];
            differ += scalar.data()[i] != vector.data()[i];
        }
        EXPECT_EQ(differ, 0) << c.x << "," << c.y;
        EXPECT_GT(changed, 100) << "the picture drew over the background at " << c.x << "," << c.y;
    }
}

// An opaque texture drawn at one texel per pixel, its texel centres on pixel centres: the nearest texel and the
// bilinear filter agree, so the fast path must give exactly the filtered picture.
TEST(RasterAlignedTest, OneTexelPerPixelOnTexelCentresMatchesTheFilter) {
    std::mt19937 rng(7);
    auto tex = NoisyTexture(rng, 16, 8, false);
    RasterState st;
    st.texture = tex.get();
    PixelBuffer aligned(32, 16, 0xFF102030u);
    RasterVertex q[4] = {{4, 3, 0, 1, Color::white()}, {20, 3, 1, 1, Color::white()}, {20, 11, 1, 0, Color::white()},
                         {4, 11, 0, 0, Color::white()}};
    Rasterizer::DrawQuad(aligned, q, st);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 15; ++x) {  // the last row and column are clamped by the filter
            const uint32_t texel = tex->pixels().row(y)[x];
            const uint32_t bg = 0xFF102030u;
            const uint32_t a = texel >> 24;
            if (a == 255) {
                EXPECT_EQ(aligned.row(3 + y)[4 + x], texel) << x << "," << y;
            } else if (a == 0) {
                EXPECT_EQ(aligned.row(3 + y)[4 + x], bg) << x << "," << y;
            }
        }
    }
}

}  // namespace

// Mips are halved four columns at a time where the processor allows; every texel must still be the rounded mean of
// its 2x2 block (the last row and column repeat on odd sizes), in every channel.
TEST(MipLevelTest, EveryTexelIsTheRoundedMeanOfItsBlockAtAnySize) {
    std::mt19937 rng(11);
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 5}, {7, 3}, {33, 17}, {64, 4}, {1, 9}};
    for (const auto& size : sizes) {
        auto t = NoisyTexture(rng, size[0], size[1], false);
        const PixelBuffer& src = t->pixels();
        PixelBuffer half;
        PixelBuffer::HalveInto(src, half);
        ASSERT_EQ(half.width(), std::max(1, size[0] / 2));
        ASSERT_EQ(half.height(), std::max(1, size[1] / 2));
        for (int y = 0; y < half.height(); ++y) {
            for (int x = 0; x < half.width(); ++x) {
                const int xs[2] = {std::min(src.width() - 1, 2 * x), std::min(src.width() - 1, 2 * x + 1)};
                const int ys[2] = {std::min(src.height() - 1, 2 * y), std::min(src.height() - 1, 2 * y + 1)};
                for (int shift = 0; shift < 32; shift += 8) {
                    uint32_t sum = 2;
                    for (int r : ys) {
                        for (int c : xs) sum += (src.row(r)[c] >> shift) & 255u;
                    }
                    ASSERT_EQ((half.row(y)[x] >> shift) & 255u, sum / 4)
                        << size[0] << "x" << size[1] << " at " << x << "," << y << " channel " << shift / 8;
                }
            }
        }
    }
}
