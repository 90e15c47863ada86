/*
 * Checks the order in which levels follow each other across worlds, and the name made from a
 * level's path. Write puts JSON assets into a content directory made for the test; Catalog writes
 * the collection that lists them, loads it through the AssetDatabase and returns it for
 * GetNextLevel to be asked with indexes from 0. World files have to be written before Catalog is
 * called, as it loads at once. The name test fills a WorldSO by hand and needs no files.
 */
#include "framework/levels/WorldCollection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "framework/FrameworkTypes.h"

using OrvandiLib::Levels::WorldCollection;
using OrvandiLib::Levels::WorldSO;

namespace {

// A catalog read from data assets, as the game reads its own: two worlds of 3 and 2 levels and a third of one.
class WorldCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvandiLib::RegisterFrameworkTypes();
        content_ = std::filesystem::temp_directory_path() /
                   ("bramblix-worlds-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(content_);
        std::filesystem::create_directories(content_ / "worlds");
        oldContent_ = engine::Application::contentPath();
        engine::Application::SetContentPath(content_.string());
        // The catalogs here share the path worlds/Collection.json, so a cached one from an earlier
        // test could come back in place of the file just written.
        engine::AssetDatabase::ClearCache();
    }
    void TearDown() override {
        engine::AssetDatabase::ClearCache();
        engine::Application::SetContentPath(oldContent_);
        std::filesystem::remove_all(content_);
    }
    // The stream creates the file but no folders, so SetUp has to make the worlds folder first. It
    // closes at the end of the statement, so the text is complete when it is loaded.
    void Write(const std::string& path, const std::string& text) { std::ofstream(content_ / path) << text; }
    std::shared_ptr<WorldCollection> Catalog(const std::vector<std::string>& worlds) {
        std::string list;
        for (const auto& w : worlds) list += (list.empty() ? "\"" : ", \"") + w + "\"";
        Write("worlds/Collection.json", R"({"type": "WorldCollection", "worlds": [)" + list + "]}");
        std::string error;
        auto catalog = engine::AssetDatabase::Load<WorldCollection>("worlds/Collection.json", &error);
        // A failed load is reported here but does not end the test, so callers assert on the
        // returned pointer before using it.
        EXPECT_NE(catalog, nullptr) << error;
        return catalog;
    }
    std::filesystem::path content_;
    std::string oldContent_;
};

TEST_F(WorldCollectionTest, NextLevelFollowsPlayOrderAcrossWorlds) {
    Write("worlds/A.json", R"({"type": "WorldSO", "worldName": "Fazenda", "textColor": "#ff8800",
                               "levels": ["A/L0", "A/L1", "A/L2"]})");
    Write("worlds/B.json", R"({"type": "WorldSO", "worldName": "Deserto", "levels": ["B/L0", "B/L1"]})");
    auto catalog = Catalog({"worlds/A.json", "worlds/B.json"});
    ASSERT_NE(catalog, nullptr);
    ASSERT_EQ(catalog->worlds.size(), 2u);
    EXPECT_EQ(catalog->worlds[0]->worldName, "Fazenda");
    EXPECT_FLOAT_EQ(catalog->worlds[0]->textColor.g, 0x88 / 255.0f);

    struct Case {
        int world, level;
        bool hasNext;
        int nextWorld, nextLevel;
    };
    const Case cases[] = {
        {0, 0, true, 0, 1}, {0, 1, true, 0, 2}, {0, 2, true, 1, 0}, {1, 0, true, 1, 1}, {1, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that both outputs are written even without a next level: (1, 1)
        // returns false with 0, 0. From the last level of world 0, (0, 2) leads to (1, 0).
        int nextWorld = -1, nextLevel = -1;
        EXPECT_EQ(catalog->GetNextLevel(c.world, c.level, nextWorld, nextLevel), c.hasNext) << c.world << "," << c.level;
        EXPECT_EQ(nextWorld, c.nextWorld) << c.world << "," << c.level;
        EXPECT_EQ(nextLevel, c.nextLevel) << c.world << "," << c.level;
    }
}

TEST_F(WorldCollectionTest, ASingleLevelWorldIsFollowedByTheNextWorld) {
    Write("worlds/One.json", R"({"type": "WorldSO", "levels": ["Only"]})");
    Write("worlds/Two.json", R"({"type": "WorldSO", "levels": ["First", "Second"]})");
    auto catalog = Catalog({"worlds/One.json", "worlds/Two.json"});
    ASSERT_NE(catalog, nullptr);
    int nextWorld = -1, nextLevel = -1;
    EXPECT_TRUE(catalog->GetNextLevel(0, 0, nextWorld, nextLevel));
    EXPECT_EQ(nextWorld, 1);
    EXPECT_EQ(nextLevel, 0);
}

TEST(WorldSO, LevelNameIsTheLastFolderAndTheSceneName) {
    WorldSO world;
    // The last two parts of the path are kept and the .scene.json ending is dropped, even when
    // doubled: Boss.scene.json.scene.json gives Boss. A path of two parts without that ending
    // comes out unchanged.
    world.levels = {"scenes/World 2/Level 5.scene.json", "World 1/Level1", "a/b/c/Boss.scene.json.scene.json"};
    EXPECT_EQ(world.GetLevelName(0), "World 2/Level 5");
    EXPECT_EQ(world.GetLevelName(1), "World 1/Level1");
    EXPECT_EQ(world.GetLevelName(2), "c/Boss");
}

}  // namespace
