/*
 * Checks the world catalog in two ways: by reading the content's JSON files, and by playing each
 * level in the real executable with its stored input script. CatalogLevels flattens the world
 * files into one list of places, which feeds both the static test and the parameterized GoldScript
 * cases. Each case takes its run length from the scene's own rules, then reads the trace for the
 * medals and the save file for the unlocked successor. The very last level has no successor, so it
 * runs on a temporary copy of the content with a world added.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/saving/SaveSystem.h"
#include "game/config/BramblixSave.h"
#include "tests/e2e/RunHelpers.h"

// Every level of the world catalog, in play order, each played headless by the recorded input script of a good
// run (tests/e2e/gold/<scene>.jsonl): every one of them must end its time with all its medals, and the medal opens
// the next level of the catalog, across world borders too.
namespace {

using OrvandiLib::Saving::SaveSystem;

// A file that cannot be opened reads as empty input, and the parser throws on that, so a wrong
// path stops the caller instead of giving an empty value.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

const std::string kContent = std::string(BRAMBLIX_SOURCE_DIR) + "/content";

// The entries are paths relative to the content folder, and their order defines the world index
// used everywhere below.
std::vector<std::string> WorldFiles() {
    return ReadJson(kContent + "/resources/worlds/World Collection.json")["worlds"].get<std::vector<std::string>>();
}

// Both indices count from zero and go unchanged to the world and level options and to
// GetLevelData.
struct CatalogLevel {
    int world = 0;
    int level = 0;
    std::string scene;
    bool lastOfWorld = false;
};

// Found by gtest through the argument's namespace; without it a failing case would show the struct
// as raw bytes.
void PrintTo(const CatalogLevel& level, std::ostream* out) { *out << level.scene; }

// In a world of six levels the third gives level 2 with lastOfWorld false, and the sixth gives
// level 5 with it true, as 5 + 1 equals the size. It also runs while gtest generates the cases,
// before any test body.
std::vector<CatalogLevel> CatalogLevels() {
    std::vector<CatalogLevel> all;
    const auto worlds = WorldFiles();
    for (size_t w = 0; w < worlds.size(); ++w) {
        const auto levels = ReadJson(kContent + "/" + worlds[w])["levels"].get<std::vector<std::string>>();
        for (size_t i = 0; i < levels.size(); ++i) {
            all.push_back({static_cast<int>(w), static_cast<int>(i), levels[i], i + 1 == levels.size()});
        }
    }
    return all;
}

// Only the first object named GameManager counts. A component it lacks leaves its key out of the
// result, and a scene without such an object gives a null value, for which contains() is false.
nlohmann::json LevelRules(const std::string& scene) {
    auto file = ReadJson(kContent + "/scenes/" + scene + ".scene.json");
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

// The game's content with one more world after the catalog's last (its one level a stand-in), so that the last
// level of the last world has a successor to unlock.
std::string ContentWithAnOutroWorld(const std::string& dir) {
    namespace fs = std::filesystem;
    // Only resources and resources/worlds are real folders; everything beside them is linked,
    // which spares a full copy. The worlds folder must be real because files are written into it,
    // and through a link those writes would land in the source content. Removing the temporary
    // folder later deletes the links, not their targets.
    const fs::path source = kContent;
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
    nlohmann::json catalog = ReadJson((source / "resources" / "worlds" / "World Collection.json").string());
    for (const auto& e : fs::directory_iterator(source / "resources" / "worlds")) {
        // The collection is left out here because an extended one is written at the end.
        if (e.path().filename() != "World Collection.json") {
            fs::copy_file(e.path(), root / "resources" / "worlds" / e.path().filename());
        }
    }
    std::ofstream(root / "resources" / "worlds" / "Outro.json")
        << R"({"type": "WorldSO", "worldName": "Outro", "levels": ["Level1"]})";
    // Appended last, so that the existing worlds keep their indices and the new one gets the index
    // right after them.
    catalog["worlds"].push_back("resources/worlds/Outro.json");
    std::ofstream(root / "resources" / "worlds" / "World Collection.json") << catalog.dump(2);
    return root.string();
}

TEST(WorldCatalog, EveryWorldHasSixLevelsEachAnnouncingItsOwnPlaceWithRisingThresholds) {
    const auto worlds = WorldFiles();
    // With no worlds the loop would not run and the final count would compare 0 with 6 * 0, so an
    // empty catalog has to fail here.
    ASSERT_FALSE(worlds.empty());
    int levelCount = 0;
    for (const CatalogLevel& level : CatalogLevels()) {
        SCOPED_TRACE(level.scene);
        ++levelCount;
        auto rules = LevelRules(level.scene);
        ASSERT_TRUE(rules.contains("manager"));
        EXPECT_EQ(rules["announce"]["world"], level.world) << "started on its own it names its catalog place";
        EXPECT_EQ(rules["announce"]["level"], level.level) << "started on its own it names its catalog place";
        auto scores = rules["manager"]["scores"].get<std::vector<float>>();
        // Stops before the indexing below, which needs all three entries; equal neighbours fail
        // too, as the order is strict.
        ASSERT_EQ(scores.size(), 3u);
        EXPECT_LT(scores[0], scores[1]);
        EXPECT_LT(scores[1], scores[2]);
    }
    EXPECT_EQ(levelCount, 6 * static_cast<int>(worlds.size()));
}

// One case a level, so that the runs go side by side.
class GoldScript : public ::testing::TestWithParam<CatalogLevel> {};

TEST_P(GoldScript, EndsItsLevelWithEveryMedal) {
    const CatalogLevel& level = GetParam();
    const std::string& scene = level.scene;
    SCOPED_TRACE(scene);
    const std::string script = std::string(BRAMBLIX_SOURCE_DIR) + "/tests/e2e/gold/" + scene + ".jsonl";
    // Checked before the game starts, so that a level without a script is reported as such and not
    // as a failed run.
    ASSERT_TRUE(std::ifstream(script).good())
        << "no gold script for " << scene << " (tools/levelcheck/goldsearch.py finds one)";
    // Sets the length of the run: a level time of 60 seconds gives (60 + 12) * 60 = 4320 frames.
    const float time = LevelRules(scene)["manager"]["timeToEnd"].get<float>();
    const std::string dir = e2e::TempDir("gold-" + scene);
    // The intro, the level time and some seconds to land; the level stands still behind its popup after.
    const int frames = static_cast<int>((time + 12.0f) * 60.0f);
    // WorldFiles reads the original catalog, not the extended copy. With three worlds only the
    // last level of world 2 satisfies both conditions; the last levels of worlds 0 and 1 already
    // have a successor.
    const bool lastWorld = level.world + 1 == static_cast<int>(WorldFiles().size());
    const bool last = lastWorld && level.lastOfWorld;
    std::vector<std::string> args = {"--headless", "--scene", scene, "--world", std::to_string(level.world),
                                     "--level", std::to_string(level.level), "--input", script, "--frames",
                                     std::to_string(frames), "--data-dir", dir + "/data", "--trace",
                                     dir + "/trace.jsonl"};
    if (last) {
        args.push_back("--content-dir");
        args.push_back(ContentWithAnOutroWorld(dir));
    }
    auto run = e2e::RunGame(args);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto trace = e2e::ReadTrace(dir + "/trace.jsonl");
    auto ends = e2e::Events(trace, "level_end");
    ASSERT_EQ(ends.size(), 1u) << "the level time ran out once, with the car on its wheels";
    EXPECT_EQ(ends[0]["medals"].get<int>(), 3) << "score " << ends[0]["score"];

    // The medal opens the next level of the catalog.
    std::unique_ptr<OrvandiLib::Saving::SaveGame> record;
    // The data folder is new for this case, so the save file was written by this run. The factory
    // passed in makes the loader build a BramblixSave record.
    ASSERT_TRUE(SaveSystem::LoadGameFrom(dir + "/data/save.dat", record, &SaveSystem::MakeRecord<BramblixSave>));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->GetLevelData(level.world, level.level)->finished);
    // The successor of world 1, level 2 is level 3 of the same world, while that of the last level
    // in world 1 is world 2, level 0. For the last level of the catalog that next world exists
    // only in the extended content.
    if (level.lastOfWorld) {
        EXPECT_TRUE(record->GetLevelData(level.world + 1, 0)->unlocked) << "the first level of the next world";
    } else {
        EXPECT_TRUE(record->GetLevelData(level.world, level.level + 1)->unlocked);
    }
}

// Scene names serve as test names, so a scene listed twice in the catalog would clash here.
INSTANTIATE_TEST_SUITE_P(Catalog, GoldScript, ::testing::ValuesIn(CatalogLevels()),
                         [](const ::testing::TestParamInfo<CatalogLevel>& level) { return level.param.scene; });

}  // namespace
