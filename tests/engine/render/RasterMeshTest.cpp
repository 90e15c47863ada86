#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/render/Rasterizer.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

constexpr int kW = 160, kH = 100;

std::shared_ptr<Texture> NoisyTexture(std::mt19937& rng, int w, int h, bool opaque) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) rgba[i + static_cast<size_t>(c)] = static_cast<uint8_t>(byte(rng));
        rgba[i + 3] = opaque ? 255 : static_cast<uint8_t>(byte(rng));
    }
    return Texture::FromRGBA(rgba.data(), w, h);
}

PixelBuffer Background(std::mt19937& rng) {
    PixelBuffer target(kW, kH);
    for (int i = 0; i < kW * kH; ++i) {
        target.data()[i] = PixelBuffer::Premultiply(static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                                    static_cast<uint8_t>(rng()), 255);
    }
    return target;
}

// The batch filled the way the renderer fills a band: in draw order, leaving out what later opaque spans cover.
void FillInOrder(const RasterBatch& batch, PixelBuffer& target) {
    std::vector<uint32_t> all(batch.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
    batch.FillInOrder(target, all.data(), all.size(), 0, kH);
}

// Each triangle on its own, as a draw of its own: its own planes, nothing shared or joined.
void FillOneByOne(const std::vector<RasterVertex>& vertices, const std::vector<int>& indices, const RasterState& st,
                  PixelBuffer& target) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Rasterizer::DrawTriangles(target, vertices.data(), indices.data() + i, 3, st);
    }
}

int LargestDifference(const PixelBuffer& a, const PixelBuffer& b) {
    int largest = 0;
    for (int i = 0; i < kW * kH; ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int pa = static_cast<int>((a.data()[i] >> shift) & 255u), pb = static_cast<int>((b.data()[i] >> shift) & 255u);
            largest = std::max(largest, std::abs(pa - pb));
        }
    }
    return largest;
}

// A ground filled in strips under a bumpy line, the texture laid by position (as the terrain lays it), so that
// every triangle lies on one mapping.
struct StripCase {
    const char* name;
    float stripWidth;  // pixels
    bool repeat;
    bool opaque;       // the texture (an opaque one covers what is under it)
    float texelsPerPixel;  // of repeating art; clamped art is laid once across the whole target
};

class RasterMeshTest : public ::testing::TestWithParam<StripCase> {};

// The strips of one mapping are drawn as quads that share their planes, and the parts of their spans that meet on
// a row as one span: the picture must be the one the triangles give one by one, to within the rounding of the
// planes' float steps, a level or two of a channel on art this noisy.
TEST_P(RasterMeshTest, StripsOnOneMappingDrawAsTheTrianglesDo) {
    const StripCase& c = GetParam();
    std::mt19937 rng(7);
    auto texture = NoisyTexture(rng, 32, 16, c.opaque);
    RasterState st;
    st.texture = texture.get();
    st.repeat = c.repeat;
    std::vector<RasterVertex> vertices;
    std::vector<int> indices;
    const float bottom = 96.0f;
    const float perU = c.repeat ? 32.0f / c.texelsPerPixel : 0.0f;  // pixels a texture width, and height
    const float perV = c.repeat ? 16.0f / c.texelsPerPixel : 0.0f;
    auto at = [&](float x, float y) {
        // Clamped art is laid so that the whole ground reads inside it.
        const float u = c.repeat ? (x + 3.0f) / perU : (x + 3.0f) / (kW + 6.0f);
        const float v = c.repeat ? (bottom - y) / perV : (bottom - y + 2.0f) / (bottom + 4.0f);
        return RasterVertex{x, y, u, v, Color::white()};
    };
    for (float x = -2.0f; x < kW + 2.0f; x += c.stripWidth) {
        const float top = 30.0f + 12.0f * std::sin(x * 0.05f) + 3.0f * std::sin(x * 0.31f);
        vertices.push_back(at(x, top));
        vertices.push_back(at(x, bottom));
        const int a = static_cast<int>(vertices.size()) - 2;
        if (a >= 2) indices.insert(indices.end(), {a - 2, a, a - 1, a - 1, a, a + 1});
    }
    const PixelBuffer background = Background(rng);
    PixelBuffer joined = background, apart = background;
    RasterBatch batch;
    batch.Add(kW, kH, vertices.data(), indices.data(), static_cast<int>(indices.size()), st);
    EXPECT_LE(batch.size(), indices.size() / 6) << "each strip's two triangles make one quad";
    FillInOrder(batch, joined);
    FillOneByOne(vertices, indices, st, apart);
    int drawn = 0;
    for (int i = 0; i < kW * kH; ++i) drawn += apart.data()[i] != background.data()[i];
    EXPECT_GT(drawn, kW * 40) << "the ground reached the target";
    EXPECT_LE(LargestDifference(joined, apart), 2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Grounds, RasterMeshTest,
                         ::testing::Values(StripCase{"narrow_repeating_opaque", 3.3f, true, true, 0.8f},
                                           StripCase{"wide_repeating_opaque", 21.0f, true, true, 0.7f},
                                           StripCase{"repeating_see_through", 7.5f, true, false, 1.3f},
                                           StripCase{"clamped_see_through", 5.0f, false, false, 0.0f},
                                           StripCase{"clamped_opaque", 9.0f, false, true, 0.0f}),
                         [](const ::testing::TestParamInfo<StripCase>& param) { return param.param.name; });

// Pairs of triangles that share an edge but are not one convex quad on one mapping keep their own outlines: the
// batch must touch exactly the pixels drawing them one by one touches. Off the first one's mapping (or colour)
// the second keeps its own planes too, and so its pixels; on it, it may take the first one's planes, to within
// their rounding. (Taken as one quad, a dart would fill its dent, a fold its outside, and a second mapping would
// slide its texture.)
struct PairCase {
    const char* name;
    RasterVertex second;  // the corner the second triangle adds to the shared edge (1, 2)
    int tolerance;        // levels of a channel
    Color firstColor = Color::white();
};

TEST(RasterMeshPairTest, TrianglesThatAreNotOneQuadDrawAsThemselves) {
    const Color white = Color::white();
    const PairCase cases[] = {
        // The texture is laid by position, u = (x - 10) / 130, v = (y - 10) / 80, so the first two corners lie on
        // the first triangle's mapping.
        {"a dart: the fourth corner dents the outline", {158, 6, 148.0f / 130.0f, -4.0f / 80.0f, white}, 2},
        {"a fold: the fourth corner on the first triangle's side", {40, 40, 30.0f / 130.0f, 30.0f / 80.0f, white}, 2},
        {"a second mapping: the fourth corner's texture slides", {140, 90, 0.5f, 1.0f, white}, 0},
        {"another colour", {140, 90, 1.0f, 1.0f, white}, 0, Color{1.0f, 0.5f, 0.5f, 1.0f}},
    };
    std::mt19937 rng(11);
    auto texture = NoisyTexture(rng, 24, 24, false);
    RasterState st;
    st.texture = texture.get();
    for (const PairCase& c : cases) {
        // The first triangle (0, 1, 2) with the texture laid by position; the second (2, 1, 3) shares edge 1-2.
        std::vector<RasterVertex> vertices = {{10, 10, 0.0f, 0.0f, c.firstColor},
                                              {140, 10, 1.0f, 0.0f, c.firstColor},
                                              {10, 90, 0.0f, 1.0f, c.firstColor},
                                              c.second};
        const std::vector<int> indices = {0, 1, 2, 2, 1, 3};
        const PixelBuffer background = Background(rng);
        PixelBuffer batched = background, apart = background;
        RasterBatch batch;
        batch.Add(kW, kH, vertices.data(), indices.data(), 6, st);
        EXPECT_EQ(batch.size(), 2u) << c.name;
        FillInOrder(batch, batched);
        FillOneByOne(vertices, indices, st, apart);
        int touchedApart = 0, touchedElsewhere = 0;
        for (int i = 0; i < kW * kH; ++i) {
            const bool a = apart.data()[i] != background.data()[i], b = batched.data()[i] != background.data()[i];
            touchedApart += a ? 1 : 0;
            touchedElsewhere += a != b ? 1 : 0;
        }
        EXPECT_GT(touchedApart, 3000) << c.name;
        EXPECT_EQ(touchedElsewhere, 0) << c.name << ": pixels one outline touches and the other does not";
        EXPECT_LE(LargestDifference(batched, apart), c.tolerance) << c.name;
    }
}

}  // namespace
