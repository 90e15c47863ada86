/*
 * Checks bake::BakeScene, which takes a scene's path and text and returns new text, a changed
 * flag, a generator count and errors. The cases cover a first bake, a repeated one, one after the
 * curve was edited, a scene without generators and input that must be refused. Each test gets its
 * own content folder with one small prefab, which kScene refers to by relative path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/RegisterTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/runtime/Runtime.h"
#include "tools/bake/SceneBaker.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A compact sibling entry: baking must leave the rest of the file exactly as it was written.
const char* const kScene = R"({
  "objects": [
    {"name": "Compact", "position": [1, 2]},
    {
      "name": "Curves",
      "children": [
        {
          "name": "Jump",
          "position": [5, 2],
          "components": [
            {"type": "SplineShape", "spline": {"points": [{"position": [0, 0]}, {"position": [10, 0]}]}},
            {"type": "SplineRenderer"},
            {"type": "CollectableGenerator", "distanceBetweenCollectables": 3,
             "collectableTemplate": "prefabs/Pickup.prefab.json"}
          ]
        }
      ]
    }
  ]
}
)";

class BakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: CTest runs them side by side.
        dir_ = fs::path(BRAMBLIX_BINARY_DIR) /
               ("bake-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "prefabs");
        std::ofstream(dir_ / "prefabs" / "Pickup.prefab.json") << R"({"name": "Pickup"})";
        // The runtime and the asset cache are reached through static calls, so both are cleared on
        // either side of a test to keep one test's objects and prefabs out of the next.
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
        bramblix::RegisterAllTypes();
        engine::Application::SetContentPath(dir_.string());
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
        fs::remove_all(dir_);
    }
    static json Copies(const std::string& text) {
        // objects[1] is Curves and its first child is Jump. A missing children list yields an
        // empty array, so a size check fails instead of the lookup throwing.
        return json::parse(text)["objects"][1]["children"][0].value("children", json::array());
    }
    fs::path dir_;
};

TEST_F(BakeTest, WritesTheCopiesAsChildEntriesAndNothingElse) {
    const bake::BakeResult r = bake::BakeScene("scenes/Test.scene.json", kScene);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.generators, 1);
    const json copies = Copies(r.text);
    // Length 10 at spacing 3 truncates to 3 copies. ASSERT stops here on a mismatch, before the
    // loop indexes entries that may not exist.
    ASSERT_EQ(copies.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(copies[k]["prefab"], "prefabs/Pickup.prefab.json");
        // Local to the curve object: distance k × 3 along +x.
        EXPECT_EQ(copies[k]["position"], json::array({3 * static_cast<int>(k), 0})) << copies[k].dump();
        EXPECT_FALSE(copies[k].contains("rotation"));
    }
    // Everything but the new list is byte for byte the original.
    const std::string original(kScene);
    const size_t cut = original.find("\n             \"collectableTemplate\"");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(r.text.substr(0, cut), original.substr(0, cut));
    EXPECT_NE(r.text.find(R"({"name": "Compact", "position": [1, 2]},)"), std::string::npos);
}

TEST_F(BakeTest, BakingABakedSceneChangesNothing) {
    const bake::BakeResult first = bake::BakeScene("scenes/Test.scene.json", kScene);
    ASSERT_TRUE(first.ok);
    // The second pass meets three children that already match the count and the curve, so it has
    // nothing to add, remove or move.
    const bake::BakeResult second = bake::BakeScene("scenes/Test.scene.json", first.text);
    ASSERT_TRUE(second.ok);
    EXPECT_FALSE(second.changed);
    EXPECT_EQ(second.text, first.text);
}

TEST_F(BakeTest, AnEditedCurveMakesTheSceneStale) {
    const bake::BakeResult baked = bake::BakeScene("scenes/Test.scene.json", kScene);
    ASSERT_TRUE(baked.ok);
    std::string edited = baked.text;
    const size_t at = edited.find("[10, 0]");
    ASSERT_NE(at, std::string::npos);
    // 7 is the length of the replaced text. The match is the curve's second point, as the copies
    // stand at 0, 3 and 6.
    edited.replace(at, 7, "[5, 0]");
    // Truncating 5 / 3 asks for only one copy, but CleanPoints keeps a child whose distance is
    // still on the curve, so the one at 3 survives.
    const bake::BakeResult again = bake::BakeScene("scenes/Test.scene.json", edited);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.changed) << "a check run would name this scene";
    // The copy at distance 6 fell off the 5-unit curve; the two on it stayed.
    EXPECT_EQ(Copies(again.text).size(), 2u);
    // Baking the result once more must settle: the two children stay, and a wanted count of one
    // adds none.
    EXPECT_FALSE(bake::BakeScene("scenes/Test.scene.json", again.text).changed);
}

TEST_F(BakeTest, SceneWithoutCurvesIsLeftAlone) {
    const std::string text = R"({"objects": [{"name": "A"}]})";
    const bake::BakeResult r = bake::BakeScene("scenes/Plain.scene.json", text);
    // Finding no generator counts as success.
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.generators, 0);
    EXPECT_EQ(r.text, text);
}

TEST_F(BakeTest, RefusesWhatItCannotWriteBack) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The cases are a generator inside a prefab instance, an unknown component type and JSON that
    // lacks its closing brace.
    const Case cases[] = {
        {R"({"objects": [{"prefab": "prefabs/Pickup.prefab.json", "components": [{"type": "CollectableGenerator"}]}]})",
         "prefabs/Pickup.prefab.json: a CollectableGenerator inside a prefab instance cannot be baked"},
        {R"({"objects": [{"name": "C", "components": [{"type": "NoSuchThing"}, {"type": "CollectableGenerator"}]}]})",
         "NoSuchThing"},
        {R"({"objects": 3)", "not a scene file"},
    };
    for (const Case& c : cases) {
        const bake::BakeResult r = bake::BakeScene("scenes/Bad.scene.json", c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // Even on failure the text field holds the input unchanged.
        EXPECT_EQ(r.text, c.text);
        ASSERT_FALSE(r.errors.empty()) << c.text;
        EXPECT_NE(r.errors[0].find(c.message), std::string::npos) << r.errors[0];
    }
}

}  // namespace
