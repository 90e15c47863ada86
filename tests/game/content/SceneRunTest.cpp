/*
 * Turns each scene file in the content folder into a test of its own, so a new scene is covered
 * without a change here. The test boots the game through the menu fixture, loads its scene and
 * steps frames while a log capture collects the lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/menus/MenuFixture.h"

namespace {

// Runs while tests are being registered, before a fixture has set the content path, so it builds
// the path from the source folder.
std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    const std::string suffix = ".scene.json";
    for (const auto& e : std::filesystem::directory_iterator(std::string(BRAMBLIX_SOURCE_DIR) + "/content/scenes")) {
        const std::string file = e.path().filename().string();
        if (file.ends_with(suffix)) names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every scene of the game, started after start-up as the game starts it, runs two seconds of headless
// frames without a single error line.
class SceneRunTest : public menus_test::MenuTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SceneRunTest, RunsOneHundredTwentyFramesWithoutAnError) {
    // Capturing starts before Boot, so errors during start-up fail the test too.
    engine::LogCapture log;
    Boot();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(GetParam()));
    Frames(120);
    for (const auto& line : log.Lines()) {
        if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
    }
}

// The scene name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Content, SceneRunTest, ::testing::ValuesIn(SceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
