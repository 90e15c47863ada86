#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/RunHelpers.h"

// Menus and popups played with keys only: every step of these scripts is a key entry.
namespace {

struct KeyRun {
    e2e::RunResult result;
    std::vector<nlohmann::json> trace;
    std::string dir;
};

// Each tap is a key pressed on its frame and let go on the next.
KeyRun PlayKeys(const std::string& name, const std::vector<std::pair<int, std::string>>& taps,
                std::vector<std::string> args) {
    KeyRun run;
    run.dir = e2e::TempDir(name);
    {
        std::ofstream script(run.dir + "/input.jsonl");
        for (const auto& [frame, key] : taps) {
            script << nlohmann::json{{"frame", frame}, {"key", key}, {"down", true}}.dump() << "\n"
                   << nlohmann::json{{"frame", frame + 1}, {"key", key}, {"down", false}}.dump() << "\n";
        }
    }
    args.insert(args.end(), {"--headless", "--data-dir", run.dir + "/data", "--input", run.dir + "/input.jsonl",
                             "--trace", run.dir + "/trace.jsonl"});
    run.result = e2e::RunGame(args);
    run.trace = e2e::ReadTrace(run.dir + "/trace.jsonl");
    return run;
}

std::vector<std::string> Field(const std::vector<nlohmann::json>& trace, const std::string& event,
                               const std::string& key) {
    std::vector<std::string> out;
    for (const auto& e : e2e::Events(trace, event)) out.push_back(e.value(key, ""));
    return out;
}

const std::string kPause = "PopupManager/Canvas 50/PausePopup(Clone)/Panel/";

TEST(Keyboard, MenusAndTheSettingsPopupAreWalkedWithArrowsEnterSpaceAndEscape) {
    KeyRun run = PlayKeys("menus",
                          {{20, "DownArrow"},    // shows the focus on the first control
                           {25, "RightArrow"},   // the nearest control to the right: the last minigame button
                           {28, "RightArrow"},   // over to the settings button
                           {30, "Return"},       // opens the settings popup
                           {80, "Escape"},       // closes it
                           {130, "Space"},       // presses the focus, which came back to Play
                           {200, "Escape"}},     // back from the level select
                          {"--frames", "260"});
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    std::vector<std::string> focus = Field(run.trace, "focus", "path");
    ASSERT_GE(focus.size(), 5u);
    EXPECT_EQ(focus[0], "Canvas/Play");
    EXPECT_EQ(focus[1], "Canvas/Minigames/Distance");
    EXPECT_EQ(focus[2], "Canvas/Settings");
    EXPECT_EQ(focus[3], "PopupManager/Canvas 50/SettingsPopup(Clone)/Panel/Close")
        << "the open popup takes the focus; the menu under it cannot have it";
    EXPECT_EQ(focus[4], "Canvas/Play");
    EXPECT_EQ(Field(run.trace, "popup", "state"), (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(Field(run.trace, "scene", "name"),
              (std::vector<std::string>{"Load", "MainMenu", "LevelSelect", "MainMenu"}));
}

// The whole loop with the keyboard alone: main menu → level select → a world → level 1 → pause → Home → main menu.
TEST(Keyboard, FromTheMainMenuIntoALevelAndBackByKeysAlone) {
    KeyRun run = PlayKeys("loop",
                          {{20, "DownArrow"},   // the focus shows on Play
                           {30, "Return"},      // to the level select
                           {140, "DownArrow"},  // the world's cover
                           {146, "Return"},     // opens its level grid
                           {220, "DownArrow"},  // level 1
                           {226, "Return"},     // plays it
                           {420, "P"},          // pauses
                           {470, "DownArrow"}, {476, "DownArrow"}, {482, "DownArrow"},  // down to Restart
                           {488, "LeftArrow"},  // beside it, Home
                           {494, "Return"}},
                          {"--frames", "620"});
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    EXPECT_EQ(Field(run.trace, "scene", "name"),
              (std::vector<std::string>{"Load", "MainMenu", "LevelSelect", "Level1", "MainMenu"}));
    std::vector<std::string> focus = Field(run.trace, "focus", "path");
    ASSERT_FALSE(focus.empty());
    EXPECT_NE(std::find(focus.begin(), focus.end(), "Canvas/Viewport/Strip/WorldSection(Clone)/Grid/LevelButton(Clone)"),
              focus.end())
        << "the level button was reached by the arrows";
    EXPECT_EQ(focus.back(), "Canvas/Play") << "back in the main menu, the focus is where a player starts";
}

TEST(Keyboard, InALevelPPausesEscapeResumesWithoutRestartingAndHomeLeads) {
    KeyRun run = PlayKeys("level",
                          {{120, "P"},
                           {170, "DownArrow"},   // focus: the close button
                           {176, "Escape"},      // resumes; must not restart the level as well
                           {240, "P"},           // pauses again: the focus is back on the popup at once
                           {300, "DownArrow"},   // the effects slider
                           {306, "LeftArrow"},   // ...turned down a step
                           {312, "DownArrow"}, {318, "DownArrow"}, {324, "LeftArrow"},  // to Home
                           {340, "Return"}},
                          {"--scene", "Level1", "--frames", "420"});
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    std::vector<std::string> pauses;
    for (const auto& e : e2e::Events(run.trace, "pause")) pauses.push_back(e["paused"].get<bool>() ? "on" : "off");
    EXPECT_EQ(pauses, (std::vector<std::string>{"on", "off", "on", "off"}));
    std::vector<std::string> transitions = Field(run.trace, "transition", "to");
    EXPECT_EQ(transitions, (std::vector<std::string>{"MainMenu"})) << "Escape that closed the popup restarted the level";

    std::vector<std::string> focus = Field(run.trace, "focus", "path");
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back(), "Canvas/Play") << "the main menu shows the focus after the way home";
    EXPECT_NE(std::find(focus.begin(), focus.end(), kPause + "Home"), focus.end());
    EXPECT_EQ(Field(run.trace, "scene", "name").back(), "MainMenu");

    auto prefs = nlohmann::json::parse(e2e::ReadText(run.dir + "/data/prefs.json"));
    ASSERT_TRUE(prefs.contains("SFXVolume")) << prefs.dump();
    EXPECT_NEAR(prefs["SFXVolume"]["float"].get<double>(), 0.9, 1e-4) << "left on the focused slider is one step down";
}

TEST(Keyboard, TheHudPauseButtonTakesNoFocusSoTheArrowsOnlyDrive) {
    KeyRun run = PlayKeys("drive", {{60, "RightArrow"}, {90, "UpArrow"}, {100, "Return"}}, {"--scene", "Level1", "--frames", "140"});
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    EXPECT_TRUE(e2e::Events(run.trace, "focus").empty());
    EXPECT_TRUE(e2e::Events(run.trace, "pause").empty()) << "Enter paused the level through a focused pause button";
}

}  // namespace
