#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/render/Draw2D.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapCollider2D.h"
#include "engine/tilemap/TilemapRenderer.h"
#include "engine/tilemap/TilemapTypes.h"
#include "support/EngineFixture.h"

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
