#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "engine/math/Vector.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Texture.h"
#include "engine/render/TileBlit.h"
#include "support/PixelCompare.h"

using namespace engine;

namespace {

// Art with clear, half-clear and opaque texels (or opaque ones only), so that the blend sees every kind of source.
std::shared_ptr<Texture> Art(int size, bool opaque, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> rgba(static_cast<size_t>(size * size * 4));
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) rgba[i + static_cast<size_t>(c)] = static_cast<uint8_t>(byte(rng));
        const int k = kind(rng);
        rgba[i + 3] = opaque ? 255 : static_cast<uint8_t>(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
    }
    return Texture::FromRGBA(rgba.data(), size, size);
}

PixelBuffer Background(int w, int h) {
    std::mt19937 rng(99);
    PixelBuffer b(w, h);
    for (int i = 0; i < w * h; ++i) b.data()[i] = PixelBuffer::Premultiply(rng() & 255, rng() & 255, rng() & 255, 255);
    return b;
}

using testsupport::LargestDifference;

// An upright tile of `side` pixels with its bottom left corner at (x, y) (rows down from the top), corners in the
// tilemap's order: bottom left, bottom right, top right, top left; it shows the part uv (xMin, yMin, xMax, yMax)
// of its art.
void Tile(float x, float y, float side, Color color, bool mirrored, RasterVertex out[4], Vector4 uv = {0, 0, 1, 1}) {
    const float u0 = mirrored ? uv.z : uv.x, u1 = mirrored ? uv.x : uv.z;
    out[0] = {x, y, u0, uv.y, color};
    out[1] = {x + side, y, u1, uv.y, color};
    out[2] = {x + side, y - side, u1, uv.w, color};
    out[3] = {x, y - side, u0, uv.w, color};
}

struct BlitCase {
    const char* name;
    int artSize;
    float side;  // pixels a tile
    bool opaqueArt;
    Color color = Color::white();
    FilterMode filter = FilterMode::Bilinear;
    bool mirrored = false;
    float originX = 20.0f, originY = 90.0f;  // the bottom left tile's corner
    bool clipRect = false;                   // a clip rectangle inside the target
    Vector4 uv{0, 0, 1, 1};                  // the part of the art a tile shows (a sheet of tiles)
};

class TileBlitMatches : public ::testing::TestWithParam<BlitCase> {};

// The blitter must draw what the rasterizer draws, to the bit: a block of tiles side by side (their seams) and one
// more half over them (the order of draws), at fractions of a pixel as a panning camera puts them, on a busy
// background that the blend reads; bands filled in any order.
TEST_P(TileBlitMatches, SamePixelsAsTheRasterizer) {
    const BlitCase& c = GetParam();
    auto art = Art(c.artSize, c.opaqueArt, 7);
    auto top = Art(c.artSize, false, 8);
    art->filterMode = top->filterMode = c.filter;
    const PixelBuffer background = Background(120, 100);
    const float offsets[][2] = {{0.0f, 0.0f},    {0.13f, 0.0f},  {0.5f, 0.25f},
                                {0.77f, 0.5f},   {0.999f, 0.75f}, {0.37f, 0.91f}};
    for (const auto& off : offsets) {
        PixelBuffer general = background, fast = background;
        RasterState st;
        if (c.clipRect) {
            st.clipX0 = 13, st.clipY0 = 21, st.clipX1 = 97, st.clipY1 = 77;
        }
        TileBlit blit;
        auto draw = [&](const Texture& texture, float x, float y) {
            RasterVertex quad[4];
            Tile(x + off[0], y + off[1], c.side, c.color, c.mirrored, quad, c.uv);
            RasterState s = st;
            s.texture = &texture;
            s.filter = texture.filterMode;
            Rasterizer::DrawQuad(general, quad, s);
            EXPECT_TRUE(blit.Add(fast.width(), fast.height(), quad, s)) << "an upright tile is the blitter's";
        };
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) draw(*art, c.originX + col * c.side, c.originY - row * c.side);
        }
        draw(*top, c.originX + 0.5f * c.side, c.originY - 0.6f * c.side);
        blit.Fill(fast, 50, 100);
        blit.Fill(fast, 0, 50);
        ASSERT_GT(LargestDifference(general, background), 40) << "the tiles show";
        EXPECT_EQ(LargestDifference(fast, general), 0) << c.name << " at " << off[0] << ", " << off[1];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, TileBlitMatches,
    ::testing::Values(
        // The game's follow camera at 16:9 (art of 100 texels at 35.56 pixels: the second mip level), at 30 pixels
        // (the third) and at 33.33.
        BlitCase{"FollowCamera", 100, 1280.0f / 36.0f, true, Color::white(), FilterMode::Bilinear, false, 5.0f, 99.0f},
        BlitCase{"ThirtyPixels", 100, 30.0f, true},
        BlitCase{"PartlyClear", 100, 800.0f / 24.0f, false},
        BlitCase{"Magnified", 8, 13.0f, false},
        BlitCase{"OneTexelAPixel", 16, 16.0f, false},
        BlitCase{"Tinted", 16, 20.3f, true, Color{1.0f, 0.5f, 0.25f, 0.8f}},
        BlitCase{"TintedOpaqueColour", 16, 20.3f, true, Color{0.3f, 0.9f, 0.6f, 1.0f}},
        BlitCase{"Nearest", 8, 23.7f, false, Color::white(), FilterMode::Point},
        BlitCase{"Mirrored", 12, 17.1f, false, Color::white(), FilterMode::Bilinear, true},
        // Tiles across the target's left and top edges, and across its right and bottom edges.
        BlitCase{"TopLeftEdge", 16, 21.5f, false, Color::white(), FilterMode::Bilinear, false, -17.3f, 40.2f},
        BlitCase{"BottomRightEdge", 16, 21.5f, true, Color::white(), FilterMode::Bilinear, false, 71.6f, 118.4f},
        BlitCase{"ClipRectangle", 16, 27.0f, false, Color::white(), FilterMode::Bilinear, false, 5.0f, 95.0f, true},
        // One tile of a sheet of four by four (its neighbours' texels bleed in at the edges alike).
        BlitCase{"SheetOfTiles", 64, 25.3f, false, Color::white(), FilterMode::Bilinear, false, 9.0f, 92.0f, false,
                 {0.25f, 0.5f, 0.5f, 0.75f}}),
    [](const ::testing::TestParamInfo<BlitCase>& param) { return std::string(param.param.name); });

struct RefusedCase {
    const char* name;
    void (*change)(RasterVertex quad[4], RasterState& state);
};

class TileBlitRefuses : public ::testing::TestWithParam<RefusedCase> {};

// What the blitter cannot draw as the rasterizer does is left to the general path, and nothing is added.
TEST_P(TileBlitRefuses, QuadsThatAreNotPlainTiles) {
    auto art = Art(8, false, 3);
    RasterVertex quad[4];
    Tile(10.3f, 40.6f, 20.0f, Color::white(), false, quad);
    RasterState st;
    st.texture = art.get();
    TileBlit blit;
    ASSERT_TRUE(blit.Add(64, 64, quad, st));
    GetParam().change(quad, st);
    EXPECT_FALSE(blit.Add(64, 64, quad, st));
    EXPECT_EQ(blit.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Quads, TileBlitRefuses,
    ::testing::Values(
        RefusedCase{"TurnedTexture",
                    [](RasterVertex q[4], RasterState&) {
                        // The texture a quarter turn round: u runs down the columns.
                        const RasterVertex c[4] = {q[0], q[1], q[2], q[3]};
                        for (int k = 0; k < 4; ++k) {
                            q[k].u = c[(k + 1) % 4].u;
                            q[k].v = c[(k + 1) % 4].v;
                        }
                    }},
        RefusedCase{"Sheared", [](RasterVertex q[4], RasterState&) { q[2].x += 3.0f, q[3].x += 3.0f; }},
        RefusedCase{"Repeating", [](RasterVertex*, RasterState& st) { st.repeat = true; }},
        RefusedCase{"VaryingColour", [](RasterVertex q[4], RasterState&) { q[2].color = Color{1, 0, 0, 1}; }},
        RefusedCase{"AddedColour", [](RasterVertex*, RasterState& st) { st.addColor = Color{0.5f, 0, 0, 0}; }},
        RefusedCase{"Additive", [](RasterVertex*, RasterState& st) { st.blend = BlendMode::Additive; }},
        RefusedCase{"Untextured", [](RasterVertex*, RasterState& st) { st.texture = nullptr; }}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

}  // namespace
