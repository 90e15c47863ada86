/*
 * Starts the game with a short click script and checks which scenes, popups, sounds and
 * transitions the trace reports, and which files appear in the data directory. Play writes the
 * script, runs the game and loads the trace; Scenes gives the order of the screens and FrameOf the
 * timing of a single event.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/RunHelpers.h"

namespace {

std::vector<std::string> Scenes(const std::vector<nlohmann::json>& trace) {
    std::vector<std::string> names;
    for (const auto& e : e2e::Events(trace, "scene")) names.push_back(e["name"]);
    return names;
}

// Returns the frame of the first match, or -1 when no event has that value.
int FrameOf(const std::vector<nlohmann::json>& trace, const std::string& event, const std::string& key,
            const std::string& value) {
    for (const auto& e : e2e::Events(trace, event)) {
        if (e.value(key, "") == value) return e["frame"];
    }
    return -1;
}

struct MenuRun {
    e2e::RunResult result;
    std::vector<nlohmann::json> trace;
    std::string dir;
};

// The script is passed as ready text, one JSON object per line. The arguments are taken by value
// so that the common options can be added to a copy.
MenuRun Play(const std::string& name, const std::string& script, std::vector<std::string> args) {
    MenuRun run;
    run.dir = e2e::TempDir(name);
    std::ofstream(run.dir + "/input.jsonl") << script;
    args.insert(args.end(), {"--headless", "--data-dir", run.dir + "/data", "--input", run.dir + "/input.jsonl",
                             "--trace", run.dir + "/trace.jsonl"});
    run.result = e2e::RunGame(args);
    run.trace = e2e::ReadTrace(run.dir + "/trace.jsonl");
    return run;
}

TEST(Menus, ABootShowsTheMainMenuAndPlayLeadsToTheLevelSelect) {
    MenuRun run = Play("boot", "{\"frame\":30,\"click\":\"Canvas/Play\"}\n", {"--frames", "120"});
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    EXPECT_EQ(Scenes(run.trace), (std::vector<std::string>{"Load", "MainMenu", "LevelSelect"}));
    // A missing scene would give -1 here, but the scene list checked above already catches that.
    EXPECT_LE(FrameOf(run.trace, "scene", "name", "MainMenu"), 1) << "start-up moves on at once";
    EXPECT_TRUE(std::filesystem::exists(run.dir + "/data/save.dat")) << "start-up stored a fresh record";

    int press = FrameOf(run.trace, "sfx", "name", "button press");
    int cover = FrameOf(run.trace, "transition", "to", "LevelSelect");
    int arrived = FrameOf(run.trace, "scene", "name", "LevelSelect");
    EXPECT_GE(press, 30);
    EXPECT_EQ(cover, press) << "the play button starts the transition";
    // If the transition starts at frame 31, for instance, the level select may not appear before
    // 51.
    EXPECT_GE(arrived - cover, 20) << "the level select arrives when the cover is up";
    EXPECT_EQ(e2e::Events(run.trace, "transition").size(), 1u) << "the boot itself had no transition";
}

TEST(Menus, TheSettingsPopupOpensAndClosesOverTheMenu) {
    MenuRun run = Play("settings",
                   "{\"frame\":20,\"click\":\"Canvas/Settings\"}\n"
                   "{\"frame\":60,\"click\":\"PopupManager/Canvas 50/SettingsPopup(Clone)/Panel/Effects/Toggle\"}\n"
                   "{\"frame\":80,\"click\":\"PopupManager/Canvas 50/SettingsPopup(Clone)/Panel/Close\"}\n",
                   {"--frames", "120"});
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    auto popups = e2e::Events(run.trace, "popup");
    // One open and one close: the toggle click in between must not open or shut anything.
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0]["name"], "SettingsPopup");
    EXPECT_EQ(popups[0]["state"], "open");
    EXPECT_EQ(popups[1]["state"], "close");
    EXPECT_GE(popups[1]["frame"].get<int>(), 80);
    // This sound name has an underscore, unlike the "button press" of the boot test, and names are
    // matched exactly. As FrameOf takes the first match, the click at 20 must not have logged it
    // either.
    EXPECT_GE(FrameOf(run.trace, "sfx", "name", "button_press"), 60) << "the effects toggle was pressed";
    EXPECT_EQ(Scenes(run.trace), (std::vector<std::string>{"Load", "MainMenu"}));
    // The mute setting has to reach the preferences file, not just the toggle on screen.
    EXPECT_NE(e2e::ReadText(run.dir + "/data/prefs.json").find("SFXMute"), std::string::npos);
}

TEST(Menus, ASceneStartedDirectlyComesBackAfterStartUp) {
    MenuRun run =
        Play("direct", "{\"frame\":30,\"click\":\"Canvas/Back\"}\n", {"--scene", "LevelSelect", "--frames", "100"});
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    // The requested scene is entered first, start-up then runs through Load, and the game returns
    // to that scene. The Back click at frame 30 therefore has to land on the second LevelSelect.
    EXPECT_EQ(Scenes(run.trace), (std::vector<std::string>{"LevelSelect", "Load", "LevelSelect", "MainMenu"}));
    EXPECT_GT(FrameOf(run.trace, "scene", "name", "MainMenu"), FrameOf(run.trace, "transition", "to", "MainMenu"));
}

}  // namespace
