#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/saving/SaveSystem.h"
#include "game/config/BramblixSave.h"
#include "tests/e2e/RunHelpers.h"

// The levels of the first world, in catalog order, each played headless by the recorded input script of a good
// run (tests/e2e/gold/<scene>.jsonl): every one of them must end its time with all its medals.
namespace {

using OrvandiLib::Saving::SaveSystem;

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

std::vector<std::string> WorldOneLevels() {
    auto world = ReadJson(std::string(BRAMBLIX_SOURCE_DIR) + "/content/resources/worlds/World 1.json");
    return world["levels"].get<std::vector<std::string>>();
}

nlohmann::json LevelRules(const std::string& scene) {
    auto file = ReadJson(std::string(BRAMBLIX_SOURCE_DIR) + "/content/scenes/" + scene + ".scene.json");
    for (const auto& o : file["objects"]) {
        if (o.value("name", "") != "GameManager") continue;
        nlohmann::json rules;
        for (const auto& c : o["components"]) {
            if (c["type"] == "GameManager") rules["manager"] = c;
            if (c["type"] == "TestSceneOnEditor") rules["announce"] = c;
        }
        return rules;
    }
    return {};
}

// The game's content with a second world after the first (its one level a stand-in), so that the last level of
// the first world has a successor across the border.
std::string TwoWorldContent(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(BRAMBLIX_SOURCE_DIR) / "content";
    const fs::path root = fs::path(dir) / "content";
    fs::create_directories(root / "resources" / "worlds");
    for (const auto& e : fs::directory_iterator(source)) {
        if (e.path().filename() != "resources") fs::create_directory_symlink(e.path(), root / e.path().filename());
    }
    for (const auto& e : fs::directory_iterator(source / "resources")) {
        if (e.path().filename() != "worlds") {
            fs::create_directory_symlink(e.path(), root / "resources" / e.path().filename());
        }
    }
    fs::copy_file(source / "resources" / "worlds" / "World 1.json", root / "resources" / "worlds" / "World 1.json");
    std::ofstream(root / "resources" / "worlds" / "World 2.json")
        << R"({"type": "WorldSO", "worldName": "Outro", "levels": ["Level1"]})";
    std::ofstream(root / "resources" / "worlds" / "World Collection.json")
        << R"({"type": "WorldCollection",)"
        << R"( "worlds": ["resources/worlds/World 1.json", "resources/worlds/World 2.json"]})";
    return root.string();
}

TEST(WorldOne, SixLevelsInPlayOrderEachAnnouncingItsOwnPlaceWithRisingThresholds) {
    const auto levels = WorldOneLevels();
    ASSERT_EQ(levels.size(), 6u);
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i]);
        auto rules = LevelRules(levels[i]);
        ASSERT_TRUE(rules.contains("manager"));
        EXPECT_EQ(rules["announce"]["world"], 0);
        EXPECT_EQ(rules["announce"]["level"], static_cast<int>(i)) << "started on its own it names its catalog place";
        auto scores = rules["manager"]["scores"].get<std::vector<float>>();
        ASSERT_EQ(scores.size(), 3u);
        EXPECT_LT(scores[0], scores[1]);
        EXPECT_LT(scores[1], scores[2]);
    }
}

// One case a level, so that the runs go side by side.
class GoldScript : public ::testing::TestWithParam<size_t> {};

TEST_P(GoldScript, EndsItsLevelWithEveryMedal) {
    const auto levels = WorldOneLevels();
    const size_t i = GetParam();
    ASSERT_LT(i, levels.size());
    const std::string& scene = levels[i];
    SCOPED_TRACE(scene);
    const std::string script = std::string(BRAMBLIX_SOURCE_DIR) + "/tests/e2e/gold/" + scene + ".jsonl";
    ASSERT_TRUE(std::ifstream(script).good()) << "no gold script for " << scene;
    const float time = LevelRules(scene)["manager"]["timeToEnd"].get<float>();
    const std::string dir = e2e::TempDir("gold-" + scene);
    // The intro, the level time and some seconds to land; the level stands still behind its popup after.
    const int frames = static_cast<int>((time + 12.0f) * 60.0f);
    const bool last = i + 1 == levels.size();
    std::vector<std::string> args = {"--headless", "--scene", scene, "--world", "0", "--level", std::to_string(i),
                                     "--input", script, "--frames", std::to_string(frames), "--data-dir",
                                     dir + "/data", "--trace", dir + "/trace.jsonl"};
    if (last) {
        args.push_back("--content-dir");
        args.push_back(TwoWorldContent(dir));
    }
    auto run = e2e::RunGame(args);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto trace = e2e::ReadTrace(dir + "/trace.jsonl");
    auto ends = e2e::Events(trace, "level_end");
    ASSERT_EQ(ends.size(), 1u) << "the level time ran out once, with the car on its wheels";
    EXPECT_EQ(ends[0]["medals"].get<int>(), 3) << "score " << ends[0]["score"];

    // The medal opens the next level of the catalog.
    std::unique_ptr<OrvandiLib::Saving::SaveGame> record;
    ASSERT_TRUE(SaveSystem::LoadGameFrom(dir + "/data/save.dat", record, &SaveSystem::MakeRecord<BramblixSave>));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->GetLevelData(0, static_cast<int>(i))->finished);
    if (last) {
        EXPECT_TRUE(record->GetLevelData(1, 0)->unlocked) << "the first level of the next world";
    } else {
        EXPECT_TRUE(record->GetLevelData(0, static_cast<int>(i) + 1)->unlocked);
    }
}

INSTANTIATE_TEST_SUITE_P(WorldOne, GoldScript, ::testing::Range<size_t>(0, 6),
                         [](const ::testing::TestParamInfo<size_t>& level) {
                             return "Level" + std::to_string(level.param + 1);
                         });

}  // namespace
