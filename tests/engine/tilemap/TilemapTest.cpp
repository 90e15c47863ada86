#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Material.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapCollider2D.h"
#include "engine/tilemap/TilemapRenderer.h"
#include "engine/tilemap/TilemapTypes.h"
#include "support/EngineFixture.h"
#include "support/PixelCompare.h"

using namespace engine;

namespace {

// Shows one picture in every cell and fills the cell for physics; counts its data requests.
class PlainTile : public TileBase {
public:
    std::shared_ptr<Sprite> sprite = std::make_shared<Sprite>();
    TileColliderType collider = TileColliderType::Grid;
    int requests = 0;
    void GetTileData(Vector3Int, TilemapAccess&, TileData& data) override {
        ++requests;
        data.sprite = sprite;
        data.colliderType = collider;
    }
};

class TilemapTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterTilemapTypes();
        Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
        object_ = GameObject::Create("Map");
        map_ = object_->AddComponent<Tilemap>();
    }
    void Paint(int x0, int y0, int x1, int y1, const std::shared_ptr<TileBase>& tile) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) map_->SetTile({x, y, 0}, tile);
        }
    }
    GameObject* object_ = nullptr;
    Tilemap* map_ = nullptr;
};

TEST_F(TilemapTest, PaintingKeepsTheRecordAndErasingForgetsIt) {
    auto tile = std::make_shared<PlainTile>();
    map_->SetTile({3, -20, 1}, tile);
    EXPECT_EQ(map_->GetTile({3, -20, 1}), tile.get());
    EXPECT_EQ(map_->GetSprite({3, -20, 1}), tile->sprite.get());
    EXPECT_EQ(map_->GetTile({3, -20, 0}), nullptr) << "another layer";
    EXPECT_EQ(map_->tileCount(), 1);
    map_->SetTile({3, -20, 1}, nullptr);
    EXPECT_EQ(map_->GetCellData({3, -20, 1}), nullptr);
    EXPECT_EQ(map_->tileCount(), 0);
}

TEST_F(TilemapTest, LayoutLoadsRowsFromTheTopAndReportsBadEntriesByFileAndCell) {
    const std::string dir = ::testing::TempDir() + "tilemap_content";
    std::filesystem::create_directories(dir + "/tiles");
    std::ofstream(dir + "/tiles/Plain.json") << R"({"type": "TileBase"})";
    Application::SetContentPath(dir);
    LogCapture log;
    const std::string text = R"({
        "legend": {"#": "tiles/Plain.json", "?": "tiles/NoSuchTile.json"},
        "origin": [10, 5],
        "layers": [{"z": 0, "rows": ["#..?", "##", "#Q##"]}]})";
    ASSERT_TRUE(map_->LoadLayoutText(text, "tiles/Test.tiles.json"));
    // Bottom row is y = 5; the first row is the top one, y = 7.
    EXPECT_NE(map_->GetTile({10, 7, 0}), nullptr);
    EXPECT_NE(map_->GetTile({13, 5, 0}), nullptr);
    EXPECT_EQ(map_->GetTile({11, 5, 0}), nullptr) << "Q is not in the legend";
    EXPECT_EQ(map_->GetTile({13, 7, 0}), nullptr) << "the legend's asset does not load";
    EXPECT_EQ(map_->tileCount(), 6);
    EXPECT_TRUE(log.Contains("tiles/Test.tiles.json: cell (13, 7, 0): legend \"?\": ")) << "unknown asset";
    EXPECT_TRUE(log.Contains("tiles/Test.tiles.json: row 2 (cell (10, 6, 0)) has 2 characters, the first row 4"));
    EXPECT_TRUE(log.Contains("tiles/Test.tiles.json: cell (11, 5, 0): \"Q\" is not in the legend"));
}

TEST_F(TilemapTest, ColliderTypeOutOfRangeIsReportedWithTheCellAndGivesNoCollider) {
    LogCapture log;
    auto tile = std::make_shared<PlainTile>();
    tile->SetName("Odd");
    tile->collider = static_cast<TileColliderType>(7);
    map_->SetTile({2, 4, 0}, tile);
    map_->SetTile({3, 4, 0}, tile);
    EXPECT_EQ(map_->GetCellData({2, 4, 0})->colliderType, TileColliderType::None);
    EXPECT_TRUE(log.Contains("cell (2, 4, 0): the tile Odd gives collider type 7"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "once per tile asset, not once per cell";
}

TEST_F(TilemapTest, RendererDrawsOnlyVisibleChunksAndRebuildsOnlyChangedOnes) {
    auto tile = std::make_shared<PlainTile>();
    auto texture = Texture::Create(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, Color::white());
    }
    texture->Apply();
    tile->sprite = Sprite::Create(texture, {0.5f, 0.5f}, 4.0f);
    Paint(0, 0, 16 * 10 - 1, 1, tile);  // ten chunks in a row
    auto* renderer = object_->AddComponent<TilemapRenderer>();
    PixelBuffer target(64, 64, 0xFF000000u);
    Draw2D::TargetScope scope(&target, {});
    RenderContext ctx;
    ctx.worldToPixel = Matrix2D::Scale({2.0f, 2.0f});
    ctx.viewBounds = {20.0f, -5.0f, 40.0f, 5.0f};  // chunks 1 and 2
    renderer->Render(ctx);
    EXPECT_EQ(renderer->lastDrawnChunks(), 2);
    EXPECT_EQ(renderer->meshBuilds(), 2) << "chunks out of view are not even built";
    renderer->Render(ctx);
    EXPECT_EQ(renderer->meshBuilds(), 2) << "unchanged chunks keep their meshes";
    map_->SetTile({33, 2, 0}, tile);  // inside chunk 2
    renderer->Render(ctx);
    EXPECT_EQ(renderer->meshBuilds(), 3);
    Draw2D::Flush();
    int lit = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) lit += target.row(y)[x] != 0xFF000000u ? 1 : 0;
    }
    // The target shows world x 0..32, y 0..32: chunk 1 (x 16..32, pixels 32..63) is drawn, chunk 0 is not.
    EXPECT_EQ(lit, 32 * 4) << "the drawn chunk's cells, two rows of two pixels";
}

// A tile with busy art (clear, half-clear and opaque texels, or opaque ones only), so that any stale or shifted
// pixel shows.
std::shared_ptr<PlainTile> NoisyTile(uint32_t seed, bool opaque = false) {
    std::mt19937 rng(seed);
    auto texture = Texture::Create(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const float a = opaque ? 1.0f : (x + y) % 5 == 0 ? 0.0f : (x * y) % 3 == 0 ? 0.5f : 1.0f;
            texture->SetPixel(x, y, Color{(rng() % 256) / 255.0f, (rng() % 256) / 255.0f, (rng() % 256) / 255.0f, a});
        }
    }
    texture->Apply();
    auto tile = std::make_shared<PlainTile>();
    tile->sprite = Sprite::Create(texture, {0.5f, 0.5f}, 8.0f);
    return tile;
}

// What a camera with this many pixels a cell, looking at (cx, cy), sees of the renderer on a 160x120 target.
RenderContext View(float ppu, float cx, float cy) {
    RenderContext ctx;
    ctx.worldToPixel = Matrix2D::Translate({80.0f - cx * ppu, 60.0f - cy * ppu}) * Matrix2D::Scale({ppu, ppu});
    ctx.viewBounds = {cx - 80.0f / ppu, cy - 60.0f / ppu, cx + 80.0f / ppu, cy + 60.0f / ppu};
    return ctx;
}

PixelBuffer Frame(TilemapRenderer& renderer, const RenderContext& ctx, bool pictures, bool blit = true) {
    PixelBuffer target(160, 120, 0xFF336699u);
    Draw2D::TargetScope scope(&target, {});
    renderer.cachePictures = pictures;
    renderer.blitTiles = blit;
    renderer.Render(ctx);
    Draw2D::Flush();
    renderer.cachePictures = true;
    renderer.blitTiles = true;
    return target;
}

// Frames at rest until every chunk on screen is copied from its picture (a few pictures are drawn a frame); each
// frame on the way must look like the tiles drawn directly.
PixelBuffer Settle(TilemapRenderer& renderer, const RenderContext& ctx, const PixelBuffer* truth = nullptr);

using testsupport::LargestDifference;

int Changed(const PixelBuffer& a, const PixelBuffer& b) {
    int n = 0;
    for (int i = 0; i < a.width() * a.height(); ++i) n += a.data()[i] != b.data()[i];
    return n;
}

PixelBuffer Settle(TilemapRenderer& renderer, const RenderContext& ctx, const PixelBuffer* truth) {
    PixelBuffer frame;
    for (int i = 0; i < 20; ++i) {
        frame = Frame(renderer, ctx, true);
        if (truth) {
            EXPECT_LE(LargestDifference(frame, *truth), 1) << "frame " << i << " at rest";
        }
        if (renderer.lastCopiedChunks() == renderer.lastDrawnChunks()) return frame;
    }
    ADD_FAILURE() << "the chunks at rest never all got pictures";
    return frame;
}

struct PictureChange {
    const char* name;
    // Changes the map, the renderer or the view (of ppu pixels a cell) between two frames.
    std::function<void(Tilemap&, TilemapRenderer&, RenderContext&, const std::shared_ptr<PlainTile>&, float ppu)>
        apply;
    bool redraws = true;  // false: the pictures only move by whole pixels and are copied to their new place
};

class TilemapPictures : public TilemapTest,
                        public ::testing::WithParamInterface<std::tuple<PictureChange, float>> {};

// A camera at rest makes chunk pictures and copies them; the very next frame after a change must show the change
// (what the tiles drawn directly show, within a level of a channel), never the picture of before. At 8 pixels a
// cell the pictures are put together from stamps; at 7.3 no two columns of cells fall alike on the pixel grid, and
// the pictures are drawn whole.
TEST_P(TilemapPictures, TheFrameAfterAChangeShowsIt) {
    const auto& [change, ppu] = GetParam();
    auto rock = NoisyTile(1), moss = NoisyTile(2);
    Paint(-20, -12, 40, 3, rock);  // four chunks across, two down, under the view's middle
    auto* renderer = object_->AddComponent<TilemapRenderer>();
    RenderContext ctx = View(ppu, 10.37f, 1.21f);
    const PixelBuffer before = Frame(*renderer, ctx, false);
    Settle(*renderer, ctx, &before);
    ASSERT_GT(renderer->lastDrawnChunks(), 3);
    ASSERT_EQ(renderer->lastCopiedChunks(), renderer->lastDrawnChunks()) << "a camera at rest copies pictures";
    EXPECT_GT(Changed(before, PixelBuffer(160, 120, 0xFF336699u)), 5000) << "the tiles cover the view";

    const int builds = renderer->pictureBuilds();
    change.apply(*map_, *renderer, ctx, moss, ppu);
    const PixelBuffer next = Frame(*renderer, ctx, true);
    const PixelBuffer truth = Frame(*renderer, ctx, false);
    EXPECT_GT(Changed(truth, before), 20) << "the change shows in the tiles";
    EXPECT_LE(LargestDifference(next, truth), 1) << "the frame after the change";
    Settle(*renderer, ctx, &truth);
    if (change.redraws) {
        EXPECT_GT(renderer->pictureBuilds(), builds) << "the pictures are drawn again for the new look";
    } else {
        EXPECT_EQ(renderer->pictureBuilds(), builds) << "the pictures are only moved";
    }
    EXPECT_LE(LargestDifference(Frame(*renderer, ctx, true), truth), 1) << "the new pictures copied";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TilemapPictures,
    ::testing::Combine(::testing::Values(
        PictureChange{"RepaintedCell",
                      [](Tilemap& map, TilemapRenderer&, RenderContext&, const std::shared_ptr<PlainTile>& moss, float) {
                          map.SetTile({11, 1, 0}, moss);
                      }},
        PictureChange{"ErasedCell",
                      [](Tilemap& map, TilemapRenderer&, RenderContext&, const std::shared_ptr<PlainTile>&, float) {
                          map.SetTile({9, 2, 0}, nullptr);
                      }},
        PictureChange{"CameraScale",
                      [](Tilemap&, TilemapRenderer&, RenderContext& ctx, const std::shared_ptr<PlainTile>&, float ppu) {
                          ctx = View(ppu * 1.25f, 10.37f, 1.21f);
                      }},
        PictureChange{"RendererColour",
                      [](Tilemap&, TilemapRenderer& renderer, RenderContext&, const std::shared_ptr<PlainTile>&, float) {
                          renderer.color = Color{1.0f, 0.5f, 0.25f, 0.8f};
                      }},
        PictureChange{"FractionOfAPixel",
                      [](Tilemap&, TilemapRenderer&, RenderContext& ctx, const std::shared_ptr<PlainTile>&, float ppu) {
                          ctx = View(ppu, 10.37f + 0.45f / ppu, 1.21f);
                      }},
        PictureChange{"MaterialTint",
                      [](Tilemap&, TilemapRenderer& renderer, RenderContext&, const std::shared_ptr<PlainTile>&, float) {
                          auto material = Material::Create();
                          material->SetColor(Color{1.0f, 0.6f, 0.3f, 0.9f});
                          renderer.SetSharedMaterial(material);
                      }},
        PictureChange{"TextureEdited",
                      [](Tilemap& map, TilemapRenderer&, RenderContext&, const std::shared_ptr<PlainTile>&, float) {
                          Texture& texture = *map.GetSprite({11, 1, 0})->texture();
                          for (int x = 0; x < 8; ++x) texture.SetPixel(x, 3, Color{0.1f, 0.9f, 0.2f, 1.0f});
                          texture.Apply();
                      }},
        PictureChange{"WholePixels",
                      [](Tilemap&, TilemapRenderer&, RenderContext& ctx, const std::shared_ptr<PlainTile>&, float) {
                          ctx.worldToPixel = Matrix2D::Translate({3.0f, -2.0f}) * ctx.worldToPixel;
                      },
                      false}),
                       ::testing::Values(7.3f, 8.0f)),
    [](const ::testing::TestParamInfo<std::tuple<PictureChange, float>>& param) {
        return std::string(std::get<0>(param.param).name) + (std::get<1>(param.param) == 8.0f ? "Stamps" : "Whole");
    });

struct PanCase {
    const char* name;
    float ppu;          // pixels a cell
    bool copies;        // whether the panning camera copies pictures (else the chunks draw their tiles)
};

class TilemapPanning : public TilemapTest, public ::testing::WithParamInterface<PanCase> {};

// A camera moving by fractions of a pixel (the follow camera): each frame must show what the tiles drawn directly
// show, within a level of a channel, whether its chunks copy pictures put together from stamps of their tiles or
// draw the tiles. The map mixes two tiles, leaves holes, and has a third whose half-clear art is larger than its
// cell, so stamps lie over each other and over the background. Below them an opaque ground with holes.
TEST_P(TilemapPanning, EveryFrameShowsTheTiles) {
    auto rock = NoisyTile(1), moss = NoisyTile(2), big = NoisyTile(3), ground = NoisyTile(4, true);
    big->sprite = Sprite::Create(big->sprite->texture(), {0.5f, 0.5f}, 5.0f);  // 1.6 cells wide
    Paint(-20, -12, 40, 3, rock);
    Paint(-20, -12, 40, -3, ground);
    for (int x = -20; x <= 40; x += 6) map_->SetTile({x, -4 - (x / 6) % 3, 0}, nullptr);
    for (int x = -20; x <= 40; x += 3) map_->SetTile({x, (x * 7) % 5 - 2, 0}, moss);
    for (int x = -19; x <= 40; x += 4) map_->SetTile({x, 1, 0}, nullptr);
    for (int x = -18; x <= 40; x += 5) map_->SetTile({x, 2, 0}, big);
    auto* renderer = object_->AddComponent<TilemapRenderer>();
    const float ppu = GetParam().ppu;
    // Offsets of the camera in pixels: steps a panning camera makes, round and back, and one frame at rest.
    const float steps[][2] = {{0.0f, 0.0f},  {0.13f, 0.0f},  {0.5f, 0.25f}, {0.77f, 0.5f},  {0.999f, 0.75f},
                              {1.25f, 1.0f}, {1.25f, 1.0f},  {3.6f, -0.4f}, {-2.37f, 0.31f}, {0.0f, 0.0f}};
    int copying = 0;
    for (const auto& step : steps) {
        const RenderContext ctx = View(ppu, 10.37f + step[0] / ppu, 1.21f + step[1] / ppu);
        const PixelBuffer frame = Frame(*renderer, ctx, true);
        const int drawn = renderer->lastDrawnChunks(), copied = renderer->lastCopiedChunks();
        const PixelBuffer truth = Frame(*renderer, ctx, false);
        EXPECT_LE(LargestDifference(frame, truth), 1) << "offset " << step[0] << ", " << step[1];
        // The tiles blitted straight to the target are the tiles the general rasterizer draws, to the bit.
        EXPECT_EQ(LargestDifference(truth, Frame(*renderer, ctx, false, false)), 0) << "offset " << step[0] << ", " << step[1];
        EXPECT_GT(Changed(truth, PixelBuffer(160, 120, 0xFF336699u)), 5000) << "the tiles cover the view";
        ASSERT_GT(drawn, 3);
        copying += copied == drawn ? 1 : 0;
    }
    if (GetParam().copies) {
        EXPECT_EQ(copying, static_cast<int>(std::size(steps))) << "every frame copies every chunk's picture";
        EXPECT_GT(renderer->pictureComposes(), 0);
    } else {
        EXPECT_EQ(renderer->pictureComposes(), 0) << "no stamps are made where tiles do not share them";
        EXPECT_LE(copying, 1) << "only the frame after the one at rest copies pictures";
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TilemapPanning,
                         ::testing::Values(PanCase{"OneTexelAPixel", 8.0f, true},
                                           PanCase{"SmallerThanTheArt", 6.0f, true},
                                           PanCase{"LargerThanTheArt", 13.0f, true},
                                           PanCase{"HalfPixels", 7.5f, true},
                                           PanCase{"EveryColumnElsewhere", 7.3f, false}),
                         [](const ::testing::TestParamInfo<PanCase>& param) { return std::string(param.param.name); });

// Tiles blitted straight to the target keep to the clip rectangle pushed on Draw2D, as the rasterizer's do.
TEST_F(TilemapTest, BlittedTilesKeepToTheClipRectangle) {
    Paint(-20, -12, 40, 3, NoisyTile(1));
    auto* renderer = object_->AddComponent<TilemapRenderer>();
    renderer->cachePictures = false;
    const RenderContext ctx = View(7.3f, 10.37f, 1.21f);
    PixelBuffer frames[2];
    for (int blit = 0; blit < 2; ++blit) {
        frames[blit] = PixelBuffer(160, 120, 0xFF336699u);
        Draw2D::TargetScope scope(&frames[blit], {});
        Draw2D::PushClipRect({30.0f, 20.0f, 70.0f, 50.0f});  // columns 30..99, rows 50..99 from the top
        renderer->blitTiles = blit == 1;
        renderer->Render(ctx);
        Draw2D::Flush();
        Draw2D::PopClipRect();
    }
    EXPECT_EQ(LargestDifference(frames[1], frames[0]), 0);
    int inside = 0, outside = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            const bool changed = frames[1].row(y)[x] != 0xFF336699u;
            (x >= 30 && x < 100 && y >= 50 && y < 100 ? inside : outside) += changed ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 2000) << "the tiles show inside the rectangle";
    EXPECT_EQ(outside, 0) << "and nowhere else";
}

// Pictures are memory; those of chunks long off screen are given back, those on screen are kept.
TEST_F(TilemapTest, PicturesOfChunksLongOffScreenAreReleased) {
    auto rock = NoisyTile(3);
    Paint(-20, -12, 40, 3, rock);
    Paint(300, -12, 360, 3, rock);  // the same cells 20 chunks along
    auto* renderer = object_->AddComponent<TilemapRenderer>();
    const RenderContext here = View(7.3f, 10.37f, 1.21f), there = View(7.3f, 330.37f, 1.21f);
    Settle(*renderer, here);
    const size_t herePictures = renderer->pictureBytes();
    ASSERT_GT(herePictures, 0u);
    Settle(*renderer, there);
    EXPECT_GT(renderer->pictureBytes(), herePictures) << "both places hold pictures for a while";
    for (int i = 0; i < 300; ++i) Frame(*renderer, there, true);
    EXPECT_EQ(renderer->lastCopiedChunks(), renderer->lastDrawnChunks()) << "the chunks on screen keep theirs";
    EXPECT_EQ(renderer->pictureBytes(), herePictures) << "only the pictures on screen are left (the same layout)";
}

struct OutlineCase {
    const char* name;
    std::vector<std::string> rows;  // top to bottom, '#' solid, from cell (0, 0) at the bottom left
    size_t loops;
    std::vector<size_t> corners;  // corner count of each loop, in order
    int fixtures;                 // a loop inside one chunk is one fixture, else one per chunk it runs through
};

// Rows placed with their bottom left cell at (x0, y0).
std::vector<std::string> At(int x0, int y0, std::vector<std::string> rows) {
    for (auto& row : rows) row.insert(0, static_cast<size_t>(x0), '.');
    rows.insert(rows.end(), static_cast<size_t>(y0), std::string());
    return rows;
}

class TilemapOutline : public TilemapTest, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(TilemapOutline, SolidCellsMergeIntoLoopsWithCornersOnly) {
    const OutlineCase& c = GetParam();
    auto tile = std::make_shared<PlainTile>();
    const int h = static_cast<int>(c.rows.size());
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < static_cast<int>(c.rows[static_cast<size_t>(r)].size()); ++x) {
            if (c.rows[static_cast<size_t>(r)][static_cast<size_t>(x)] == '#') map_->SetTile({x, h - 1 - r, 0}, tile);
        }
    }
    auto* collider = object_->AddComponent<TilemapCollider2D>();
    collider->Sync();
    ASSERT_EQ(collider->outlines().size(), c.loops);
    for (size_t i = 0; i < c.loops; ++i) EXPECT_EQ(collider->outlines()[i].size(), c.corners[i]) << "loop " << i;
    EXPECT_EQ(collider->shapeCount(), c.fixtures);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TilemapOutline,
    ::testing::Values(
        // 40 cells across three chunks: one rectangle, no joints between cells; four pieces (the middle
        // chunk holds a stretch of the top and one of the bottom).
        OutlineCase{"LongFloor", {std::string(40, '#'), std::string(40, '#')}, 1, {4}, 4},
        OutlineCase{"Ring", {"#####", "#...#", "#####"}, 2, {4, 4}, 2},
        OutlineCase{"Step", {"..##", "####"}, 1, {6}, 1},
        // Touching at one corner only: two separate squares.
        OutlineCase{"Diagonal", {".#", "#."}, 2, {4, 4}, 2},
        // A ring round the chunk corner at (16, 16): both its outlines run through four chunks.
        OutlineCase{"RingRoundAChunkCorner",
                    At(14, 14, {"######", "#....#", "#....#", "#....#", "#....#", "######"}), 2, {4, 4}, 8},
        // Two cells touching at that corner: each region keeps to itself there.
        OutlineCase{"DiagonalAtAChunkCorner", At(15, 15, {".#", "#."}), 2, {4, 4}, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TilemapTest, ColliderFollowsRepaintsAndLeavesThePhysicsWorldWhenEmpty) {
    auto tile = std::make_shared<PlainTile>();
    auto* collider = object_->AddComponent<TilemapCollider2D>();
    collider->Sync();
    EXPECT_EQ(collider->shapeCount(), 0) << "nothing solid: nothing to simulate";
    Paint(0, 0, 5, 0, tile);
    collider->Sync();
    EXPECT_EQ(collider->shapeCount(), 1);
    map_->SetTile({2, 0, 0}, nullptr);  // splits the strip
    collider->Sync();
    EXPECT_EQ(collider->outlines().size(), 2u);
    Paint(0, 0, 5, 0, nullptr);
    collider->Sync();
    EXPECT_EQ(collider->shapeCount(), 0);
}

}  // namespace
