/*
 * Paints an autotiling terrain onto a tilemap and checks which of its 48 shapes each cell ends up
 * showing. A cell's shape follows from which of its eight neighbours count as filled; from there,
 * missing pictures, forced passes and random variations can change what is displayed. The tests
 * read the result back by comparing sprite pointers, so each shape needs a sprite object of its
 * own. The later tests cover colliders, loading from JSON and the shipped assets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/utils/OmniTerrain.h"
#include "support/EngineFixture.h"

using namespace engine;
using OrvandiLib::Utils::ColliderType;
using OrvandiLib::Utils::FallbackForce;
using OrvandiLib::Utils::FallbackPriority;
using OrvandiLib::Utils::FallbackRespect;
using OrvandiLib::Utils::OmniTerrain;
using OrvandiLib::Utils::TileID;

namespace {

// An asset whose 48 shapes each have a picture of their own, so that a cell's picture names its shape.
std::shared_ptr<OmniTerrain> MakeTerrain() {
    auto t = std::make_shared<OmniTerrain>();
    t->tiles.resize(48);
    for (auto& p : t->tiles) p.sprite = std::make_shared<Sprite>();
    // A fresh asset has a base colour with alpha 0; the collider test below expects cells with
    // alpha 1.
    t->baseColor = Color{1, 1, 1, 1};
    return t;
}

class OmniTerrainTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        OrvandiLib::RegisterFrameworkTypes();
        map_ = GameObject::Create("Map")->AddComponent<Tilemap>();
        terrain_ = MakeTerrain();
    }
    // Rows from the top; '#' paints the terrain, the bottom row is y = 0.
    void Paint(const std::vector<std::string>& rows, const std::shared_ptr<TileBase>& tile) {
        // Rows are flipped: with three rows, r = 0 is painted at y = 2. Other characters are
        // skipped rather than cleared, so repainting needs ClearAllTiles first. Cells are set one
        // by one, so a cell may pass through several shapes before the pattern is complete.
        const int h = static_cast<int>(rows.size());
        for (int r = 0; r < h; ++r) {
            for (size_t x = 0; x < rows[static_cast<size_t>(r)].size(); ++x) {
                if (rows[static_cast<size_t>(r)][x] == '#') map_->SetTile({static_cast<int>(x), h - 1 - r, 0}, tile);
            }
        }
    }
    // The shape a cell shows, found from its picture (-1: none of the asset's).
    int ShapeAt(int x, int y, const OmniTerrain& t) const {
        const Sprite* s = map_->GetSprite({x, y, 0});
        for (size_t i = 0; i < t.tiles.size(); ++i) {
            // The check on s matters once tests remove pictures: without it an empty cell's null
            // would match the first shape whose sprite is null. After a fallback this gives the
            // shape whose picture is shown, not the one the neighbours called for.
            if (s && t.tiles[i].sprite.get() == s) return static_cast<int>(i);
        }
        return -1;
    }
    int ShapeAt(int x, int y) const { return ShapeAt(x, y, *terrain_); }
    Tilemap* map_ = nullptr;
    std::shared_ptr<OmniTerrain> terrain_;
};

// Other tests lean on these defaults: Horizontal with Best decides the fallback chain, and force
// None means a single refresh pass.
TEST_F(OmniTerrainTest, FreshAssetAndRecordsHaveTheirDefaults) {
    OmniTerrain t;
    EXPECT_EQ(t.fallbackRespect, FallbackRespect::Best);
    EXPECT_EQ(t.colliderType, TileColliderType::Grid);
    EXPECT_EQ(t.fallbackPriority, FallbackPriority::Horizontal);
    EXPECT_EQ(t.fallbackForce, FallbackForce::None);
    EXPECT_FALSE(t.forceHorizontal);
    EXPECT_FALSE(t.forceVertical);
    EXPECT_EQ(t.baseColor.a, 0.0f);
    EXPECT_FALSE(t.forcedStage());
    EXPECT_TRUE(OrvandiLib::Utils::TileProperties{}.transform.IsIdentity());
    EXPECT_EQ(OrvandiLib::Utils::TileVariation{}.chance, 30.0f);
}

struct PatternCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::array<int, 3>> expect;  // x, y, shape
};

// The test body runs once for each PatternCase, with a fresh map and terrain from the fixture.
class OmniTerrainPattern : public OmniTerrainTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(OmniTerrainPattern, PaintedCellsShowTheirShapes) {
    Paint(GetParam().rows, terrain_);
    for (const auto& [x, y, shape] : GetParam().expect) {
        EXPECT_EQ(ShapeAt(x, y), shape) << "cell (" << x << ", " << y << ")";
    }
}

// BlockWithoutTopLeft traced: the centre has all four sides and lacks only the top-left diagonal,
// which gives 13. The cell at (0, 1) has nothing above it but is filled to the right, below and
// below right, so it shows 1, like the corner of a full block. The last argument turns the case
// name into the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Patterns, OmniTerrainPattern,
    ::testing::Values(
        PatternCase{"Isolated", {"#"}, {{0, 0, 22}}},
        PatternCase{"OnlyDiagonalNeighbours", {"#.#", ".#.", "#.#"}, {{1, 1, 22}, {0, 2, 22}}},
        PatternCase{"HorizontalStrip", {"###"}, {{0, 0, 16}, {1, 0, 17}, {2, 0, 18}}},
        PatternCase{"VerticalStrip", {"#", "#", "#"}, {{0, 2, 19}, {0, 1, 20}, {0, 0, 21}}},
        PatternCase{"Block",
                    {"###", "###", "###"},
                    {{1, 1, 5}, {0, 2, 1}, {2, 2, 3}, {0, 0, 7}, {2, 0, 9}, {1, 2, 2}, {0, 1, 4}, {2, 1, 6}, {1, 0, 8}}},
        PatternCase{"BlockWithoutTopLeft", {".##", "###", "###"}, {{1, 1, 13}, {0, 1, 1}, {1, 2, 1}}},
        PatternCase{"Plus", {".#.", "###", ".#."}, {{1, 1, 39}, {1, 2, 19}, {0, 1, 16}}}),
    [](const auto& p) { return std::string(p.param.name); });

// The lookup rule written out independently of the table: every one of the 256 neighbour patterns painted
// around a centre cell gives the shape the rule names.
int ShapeByRule(int mask) {
    // Mask bits run row by row from the top left: 1, 2, 4 above, 8 left, 16 right, 32, 64, 128
    // below.
    const bool t = mask & 2, l = mask & 8, r = mask & 16, b = mask & 64;
    // A diagonal counts only if both sides next to it are filled. This folds the 256 masks into 47
    // shapes. For example, mask 10 (top and left) gives 43, mask 11 adds the top-left and gives 9,
    // while mask 1 alone gives 22, like an isolated cell.
    const bool tl = t && l && (mask & 1), tr = t && r && (mask & 4), bl = b && l && (mask & 32),
               br = b && r && (mask & 128);
    // The four sides are packed anew as 1 top, 2 left, 4 right, 8 bottom. Diagonals matter only
    // where two sides meet at a corner, so the ends, the straight pieces and the single cell
    // return at once.
    const int orth = (t ? 1 : 0) | (l ? 2 : 0) | (r ? 4 : 0) | (b ? 8 : 0);
    switch (orth) {
        case 0: return 22;
        case 1: return 21;
        case 8: return 19;
        case 9: return 20;
        case 2: return 18;
        case 4: return 16;
        case 6: return 17;
        case 3: return tl ? 9 : 43;
        case 5: return tr ? 7 : 41;
        case 10: return bl ? 3 : 37;
        case 12: return br ? 1 : 35;
        case 7: return tl && tr ? 8 : tl ? 27 : tr ? 28 : 42;
        case 14: return bl && br ? 2 : bl ? 23 : br ? 24 : 36;
        case 11: return tl && bl ? 6 : tl ? 31 : bl ? 34 : 40;
        case 13: return tr && br ? 4 : tr ? 29 : br ? 32 : 38;
        default: break;
    }
    // Reached only when all four sides are filled, so each diagonal is decided by its own mask bit
    // alone. With only the top-left missing, d = 2 + 4 + 8 = 14, which gives 13.
    const int d = (tl ? 1 : 0) | (tr ? 2 : 0) | (bl ? 4 : 0) | (br ? 8 : 0);
    static const int byDiagonals[16] = {39, 47, 46, 30, 45, 25, 15, 10, 44, 14, 26, 11, 33, 12, 13, 5};
    // Index bits: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
    return byDiagonals[d];
}

TEST_F(OmniTerrainTest, EveryNeighbourPatternGivesTheShapeOfTheRule) {
    // Entry k is the neighbour that mask bit k stands for, in the same order as in ShapeByRule.
    // Mask 10 has bits 1 and 3 set and so paints (0, 1) and (-1, 0).
    static const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static const int dy[8] = {1, 1, 1, 0, 0, -1, -1, -1};
    std::vector<int> seen(48, 0);
    for (int mask = 0; mask < 256; ++mask) {
        map_->ClearAllTiles();
        // The centre is painted before its neighbours, so its shape is right only if painting a
        // neighbour also refreshes the cells around it.
        map_->SetTile({0, 0, 0}, terrain_);
        for (int k = 0; k < 8; ++k) {
            if (mask & (1 << k)) map_->SetTile({dx[k], dy[k], 0}, terrain_);
        }
        const int shape = ShapeAt(0, 0);
        EXPECT_EQ(shape, ShapeByRule(mask)) << "mask " << mask;
        EXPECT_EQ(shape, terrain_->ShapeForMask(mask));
        // ShapeAt may give -1, which must not become an index.
        if (shape >= 0) seen[static_cast<size_t>(shape)] = 1;
    }
    // Starts at 1 because no mask leads to shape 0, Standard, which is reached only by falling
    // back.
    for (int id = 1; id < 48; ++id) EXPECT_TRUE(seen[static_cast<size_t>(id)]) << "shape " << id << " is reachable";
}

// One step of the fallback: with this priority and respect, shape id is replaced by shape next.
struct FallbackCase {
    FallbackPriority priority;
    FallbackRespect respect;
    int id, next;
};

TEST_F(OmniTerrainTest, FallbackStepFollowsThePriorityAndRespectTables) {
    // Only single steps are looked up here; nothing is painted. The pairs show that both settings
    // matter: 14 goes to 12 or 11 depending on Top or Bottom, and under Best 47 goes to 27
    // horizontally but to 31 vertically.
    const FallbackCase cases[] = {
        {FallbackPriority::Horizontal, FallbackRespect::None, 14, 12},
        {FallbackPriority::Horizontal, FallbackRespect::Top, 14, 12},
        {FallbackPriority::Horizontal, FallbackRespect::Bottom, 14, 11},
        {FallbackPriority::Horizontal, FallbackRespect::Both, 14, 1},
        {FallbackPriority::Horizontal, FallbackRespect::Best, 14, 12},
        {FallbackPriority::Vertical, FallbackRespect::None, 39, 33},
        {FallbackPriority::Vertical, FallbackRespect::Top, 39, 20},
        {FallbackPriority::Vertical, FallbackRespect::Bottom, 35, 19},
        {FallbackPriority::Vertical, FallbackRespect::Both, 44, 32},
        {FallbackPriority::Vertical, FallbackRespect::Best, 47, 31},
        {FallbackPriority::Horizontal, FallbackRespect::Best, 47, 27},
        {FallbackPriority::Horizontal, FallbackRespect::Bottom, 41, 7},
    };
    for (const FallbackCase& c : cases) {
        terrain_->fallbackPriority = c.priority;
        terrain_->fallbackRespect = c.respect;
        EXPECT_EQ(terrain_->GetFallback(c.id), c.next)
            << "priority " << static_cast<int>(c.priority) << " respect " << static_cast<int>(c.respect) << " id " << c.id;
    }
    terrain_->fallbackPriority = FallbackPriority::Custom;
    terrain_->tiles[14].fallback = 40;
    EXPECT_EQ(terrain_->GetFallback(14), 40) << "custom uses the shape's own field";
}

TEST_F(OmniTerrainTest, ShapesWithoutPicturesFallBackAlongTheChainToStandard) {
    // A top-left corner cell: TopLeft -> TopCenter -> MiddleCenter -> Standard.
    const std::vector<std::string> block = {"###", "###", "###"};
    struct Step {
        int removed;
        int shown;
    };
    // Removals add up from step to step. Cell (0, 2) calls for shape 1 each time, and every
    // further missing picture pushes it one link along: 1 to 2, then to 5, then to 0.
    for (const Step& s : {Step{1, 2}, Step{2, 5}, Step{5, 0}}) {
        terrain_->tiles[static_cast<size_t>(s.removed)].sprite.reset();
        map_->ClearAllTiles();
        Paint(block, terrain_);
        EXPECT_EQ(ShapeAt(0, 2), s.shown) << "after removing the picture of " << s.removed;
    }
    terrain_->tiles[0].sprite.reset();
    map_->ClearAllTiles();
    Paint(block, terrain_);
    EXPECT_EQ(map_->GetSprite({0, 2, 0}), nullptr) << "Standard stays even without a picture";
}

TEST_F(OmniTerrainTest, ALoopingCustomFallbackIsReportedAfterElevenSteps) {
    LogCapture log;
    terrain_->fallbackPriority = FallbackPriority::Custom;
    // In the finished block only the centre calls for shape 5, so it is the one cell that has to
    // fall back. The two custom fallbacks point at each other, so the chain never meets a picture.
    terrain_->tiles[5].sprite.reset();
    terrain_->tiles[10].sprite.reset();
    terrain_->tiles[5].fallback = 10;
    terrain_->tiles[10].fallback = 5;
    Paint({"###", "###", "###"}, terrain_);
    // While the block was being painted the centre also passed through InnerTopLeft (10); now it is
    // MiddleCenter (5) for good.
    log.Clear();
    // Refreshes the finished block, so the messages checked below come from its final shapes
    // alone.
    map_->RefreshAllTiles();
    // 5 -> 10 -> 5 ... the eleventh replacement lands on 10.
    EXPECT_TRUE(log.Contains("Broken Tile: 10"));
    EXPECT_FALSE(log.Contains("Broken Tile: 5"));
    EXPECT_EQ(map_->GetSprite({1, 1, 0}), nullptr) << "the id reached is used, picture or not";
    EXPECT_NE(ShapeAt(0, 2), -1) << "cells with pictures still show";
}

// The two flags are copied to the terrain's forceHorizontal and forceVertical, and expected is the
// shape of the terrain's own cell.
struct ForceCase {
    const char* name;
    Vector3Int neighbour;  // painted with the other asset, next to the cell at (0, 0)
    bool horizontal, vertical;
    int expected;
};

class OmniTerrainForce : public OmniTerrainTest, public ::testing::WithParamInterface<ForceCase> {};

// The neighbour is another asset with the same pictures that does not see this one: it shows Single, whose
// edges are borders on every side. In the forced passes the cell then treats that side as open.
TEST_P(OmniTerrainForce, ForcedPassesOpenSidesFacingANeighboursBorder) {
    const ForceCase& c = GetParam();
    auto other = std::make_shared<OmniTerrain>();
    // Copies the shared pointers, not the sprites, so ShapeAt can also read the other asset's
    // cells through terrain_.
    other->tiles = terrain_->tiles;
    // Works in one direction only: the terrain counts the other asset as a neighbour, but the
    // other asset has no such entry for the terrain.
    terrain_->allowedTiles = {other};
    terrain_->fallbackForce = FallbackForce::Both;
    terrain_->forceHorizontal = c.horizontal;
    terrain_->forceVertical = c.vertical;
    map_->SetTile(c.neighbour, other);
    map_->SetTile({0, 0, 0}, terrain_);
    EXPECT_EQ(ShapeAt(c.neighbour.x, c.neighbour.y), 22);
    // With a filled right side alone the cell would be 16. Forcing horizontally drops that side
    // and leaves 22, while forcing only vertically leaves the right side in place and so keeps 16.
    // In the same way a top neighbour gives 21, or 22 when forced vertically.
    EXPECT_EQ(ShapeAt(0, 0), c.expected);
    EXPECT_TRUE(terrain_->forcedStage()) << "a three-pass refresh leaves the stage forced";
}

INSTANTIATE_TEST_SUITE_P(
    Force, OmniTerrainForce,
    ::testing::Values(ForceCase{"RightNeighbourHorizontal", {1, 0, 0}, true, false, 22},
                      ForceCase{"RightNeighbourVerticalOnly", {1, 0, 0}, false, true, 16},
                      ForceCase{"LeftNeighbourHorizontal", {-1, 0, 0}, true, false, 22},
                      ForceCase{"TopNeighbourVertical", {0, 1, 0}, false, true, 22},
                      ForceCase{"TopNeighbourHorizontalOnly", {0, 1, 0}, true, false, 21},
                      ForceCase{"BottomNeighbourVertical", {0, -1, 0}, false, true, 22}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(OmniTerrainTest, WithoutForcedFallbackOnePassRunsAndTheFlagsDoNothing) {
    auto other = std::make_shared<OmniTerrain>();
    other->tiles = terrain_->tiles;
    terrain_->allowedTiles = {other};
    // The same layout as RightNeighbourHorizontal above, but fallbackForce keeps its default None,
    // so the right side still counts and the shape stays 16.
    terrain_->forceHorizontal = true;
    terrain_->forceVertical = true;
    map_->SetTile({1, 0, 0}, other);
    map_->SetTile({0, 0, 0}, terrain_);
    EXPECT_EQ(ShapeAt(0, 0), 16);
    EXPECT_FALSE(terrain_->forcedStage());
}

// Finds a seed whose first draw lies near r.
uint32_t SeedNear(float r) {
    // Returns 0 if no seed fits, which the caller must check. The search itself draws numbers, so
    // the caller has to set the seed again before using it.
    for (uint32_t seed = 1; seed < 100000; ++seed) {
        Random::InitState(seed);
        if (std::fabs(Random::value() - r) < 0.02f) return seed;
    }
    return 0;
}

TEST_F(OmniTerrainTest, VariationChancesAccumulateAsPercentagesOfTheWhole) {
    auto first = std::make_shared<Sprite>();
    auto second = std::make_shared<Sprite>();
    // The chances stack up: draws up to 0.3 show the first picture, up to 0.6 the second, and the
    // remaining 0.4 the shape's own. The draws 0.2, 0.5 and 0.7 stay inside their bands even with
    // SeedNear's tolerance of 0.02.
    terrain_->tiles[22].variations = {{first, 30.0f}, {second, 30.0f}};
    struct Draw {
        float r;
        const Sprite* shown;
    };
    for (const Draw& d : {Draw{0.2f, first.get()}, Draw{0.5f, second.get()}, Draw{0.7f, terrain_->tiles[22].sprite.get()}}) {
        const uint32_t seed = SeedNear(d.r);
        ASSERT_NE(seed, 0u);
        map_->ClearAllTiles();
        // Seeded right before painting, so that the draw made for this cell is the first of the
        // sequence.
        Random::InitState(seed);
        map_->SetTile({0, 0, 0}, terrain_);  // one refresh of one cell: one draw
        EXPECT_EQ(map_->GetSprite({0, 0, 0}), d.shown) << "r = " << d.r;
    }
}

// Counts how often the map asks it for a cell's data.
class CountingTile : public TileBase {
public:
    std::shared_ptr<Sprite> sprite = std::make_shared<Sprite>();
    int requests = 0;
    void GetTileData(Vector3Int, TilemapAccess&, TileData& data) override {
        ++requests;
        data.sprite = sprite;
    }
};

TEST_F(OmniTerrainTest, AllowedTilesCountAsNeighboursButKeepTheirOwnPictures) {
    auto allowed = std::make_shared<CountingTile>();
    auto stranger = std::make_shared<CountingTile>();
    terrain_->allowedTiles = {allowed};
    map_->SetTile({1, 0, 0}, allowed);
    map_->SetTile({0, 1, 0}, stranger);
    // Taken after both tiles are placed, so that any increase must come from painting the terrain
    // cell.
    const int before = allowed->requests;
    map_->SetTile({0, 0, 0}, terrain_);
    // Only the right side counts, which gives 16. Had the tile above counted too, top and right
    // without their diagonal would give 41.
    EXPECT_EQ(ShapeAt(0, 0), 16) << "the allowed tile on the right counts, the other above does not";
    EXPECT_EQ(map_->GetSprite({1, 0, 0}), allowed->sprite.get());
    EXPECT_GT(allowed->requests, before) << "the refresh around the painted cell reached it";
    // The one request dates from when it was painted itself.
    EXPECT_EQ(stranger->requests, 1) << "cells of other assets are not refreshed";
}

TEST_F(OmniTerrainTest, ShapeColliderChoiceReachesTheTilemap) {
    // An isolated cell is shape 22. The pair painted at x = 5 and 6 shows 16 on the left and 18 on
    // the right, and 18 keeps its default collider, so it takes the asset's Grid. The pair lies
    // too far from the first cell to change its shape.
    terrain_->tiles[22].collider = ColliderType::Sprite;
    terrain_->tiles[16].collider = ColliderType::None;
    map_->SetTile({0, 0, 0}, terrain_);
    EXPECT_EQ(map_->GetCellData({0, 0, 0})->colliderType, TileColliderType::Sprite);
    map_->SetTile({5, 0, 0}, terrain_);
    map_->SetTile({6, 0, 0}, terrain_);
    EXPECT_EQ(map_->GetCellData({5, 0, 0})->colliderType, TileColliderType::None);
    EXPECT_EQ(map_->GetCellData({6, 0, 0})->colliderType, TileColliderType::Grid) << "Standard: the asset's own";
    EXPECT_EQ(static_cast<int>(map_->GetCellData({6, 0, 0})->flags), 3);
    EXPECT_EQ(map_->GetCellData({6, 0, 0})->color.a, 1.0f);
}

TEST_F(OmniTerrainTest, LoadingRepairsAShortTileListAndMissingPictures) {
    const std::string dir = ::testing::TempDir() + "omni_content";
    std::filesystem::create_directories(dir + "/tiles");
    {
        // The inner block closes the stream, so the file is complete on disk before the asset is
        // loaded.
        std::ofstream out(dir + "/tiles/Short.json");
        // Three entries instead of 48; the first names a picture that does not exist and the other
        // two are empty.
        out << R"({"type": "OmniTerrain", "tiles": [{"sprite": "sprites/none.png"}, {}, {}]})";
    }
    // Has to come before the load, since the asset path is relative to the content folder.
    Application::SetContentPath(dir);
    LogCapture log;
    auto asset = AssetDatabase::Load<OmniTerrain>("tiles/Short.json");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->tiles.size(), 48u);
    EXPECT_TRUE(log.Contains("tiles/Short.json: tiles has 3 entries, not 48"));
    EXPECT_TRUE(log.Contains("tiles/Short.json: tiles[0] (Standard): the picture sprites/none.png is missing"));
    map_->SetTile({0, 0, 0}, asset);  // every chain ends at Standard: no crash, no picture
    EXPECT_EQ(map_->GetSprite({0, 0, 0}), nullptr);
}

TEST_F(OmniTerrainTest, TheRockAssetHasAPictureForEveryShape) {
    Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    for (const char* path : {"tiles/Rock.json", "tiles/Brick.json"}) {
        // A new capture for each asset, so an error is counted against the file that caused it.
        LogCapture log;
        auto asset = AssetDatabase::Load<OmniTerrain>(path);
        ASSERT_NE(asset, nullptr) << path;
        // Fatal, because the loop below indexes all 48 entries; the null check inside it likewise
        // guards the call to empty().
        ASSERT_EQ(asset->tiles.size(), 48u);
        for (size_t i = 0; i < 48; ++i) {
            ASSERT_NE(asset->tiles[i].sprite, nullptr) << path << " shape " << i;
            EXPECT_FALSE(asset->tiles[i].sprite->empty()) << path << " shape " << i;
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << path;
    }
}

}  // namespace
