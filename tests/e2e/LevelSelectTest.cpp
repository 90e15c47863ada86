/*
 * Runs the game headless on scripted clicks or raw mouse input, then judges it by the JSON event
 * trace and the save file it leaves behind. The long test plays twice: a probe run finds the frame
 * on which the end popup opens, and a second run repeats the same clicks and adds later ones timed
 * from that frame. PlayLoop writes the script and starts the game, while Grids and FirstFrame pick
 * events out of the trace. The two mouse tests write their own scripts, because PlayLoop produces
 * click entries by path and turns autoplay on.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/RunHelpers.h"
#include "framework/saving/SaveSystem.h"
#include "game/config/BramblixSave.h"

// The whole loop from the first screen, driven by clicks alone: menu, world select, level grid, a level
// played by the autoplay driver to its medal, home, and the grid again with the next level open.
namespace {

using OrvandiLib::Saving::SaveSystem;

// The sections and buttons of the other worlds are built from the same clones, so these paths
// carry no world or level number. The checks on Level1 and on world 0 hold only if they resolve to
// the first world and its first level.
const char* const kCover = "Canvas/Viewport/Strip/WorldSection(Clone)/Cover";
const char* const kFirstLevel = "Canvas/Viewport/Strip/WorldSection(Clone)/Grid/LevelButton(Clone)";
const char* const kHome = "PopupManager/Canvas 50/EndgamePopup(Clone)/Panel/Home";

// One script entry, which names its target by UI path rather than by pixel position.
struct Click {
    int frame;
    std::string path;
};

struct LoopRun {
    e2e::RunResult result;
    std::vector<nlohmann::json> trace;
    // Kept so that a test can open the save file after the game has exited.
    std::string dir;
};

// Plays one autoplay run and collects its trace. The frame count is the length of the whole run,
// so it has to lie beyond the last click and whatever that click sets off.
LoopRun PlayLoop(const std::string& name, const std::vector<Click>& clicks, int frames) {
    LoopRun run;
    run.dir = e2e::TempDir(name);
    {
        // The inner block closes the stream, so the whole script is on disk before RunGame starts
        // the game.
        std::ofstream script(run.dir + "/input.jsonl");
        for (const Click& c : clicks) script << nlohmann::json{{"frame", c.frame}, {"click", c.path}}.dump() << "\n";
    }
    run.result = e2e::RunGame({"--headless", "--autoplay", "--data-dir", run.dir + "/data", "--input",
                               run.dir + "/input.jsonl", "--trace", run.dir + "/trace.jsonl", "--frames",
                               std::to_string(frames)});
    run.trace = e2e::ReadTrace(run.dir + "/trace.jsonl");
    return run;
}

// The level grids the run showed for one world (every world's section lays out its grid).
std::vector<nlohmann::json> Grids(const std::vector<nlohmann::json>& trace, int world) {
    // Matches keep the order of the trace, so front() is the first grid shown and back() the
    // latest. An event without a world reads as -1 and matches neither world asked for here.
    std::vector<nlohmann::json> out;
    for (const auto& e : e2e::Events(trace, "level_grid")) {
        if (e.value("world", -1) == world) out.push_back(e);
    }
    return out;
}

// Gives the frame of the earliest event whose field equals the value, or -1 when none does, which
// is why the caller checks for a positive frame before building on it. The field has to be a
// string where it is present, since value() throws on another type.
int FirstFrame(const std::vector<nlohmann::json>& trace, const std::string& event, const std::string& key,
               const std::string& value) {
    for (const auto& e : e2e::Events(trace, event)) {
        if (e.value(key, "") == value) return e["frame"];
    }
    return -1;
}

TEST(LevelSelectLoop, ClicksAloneLeadFromTheMenuThroughALevelBackToTheGridWithTheNextLevelOpen) {
    // The gaps leave time for the level select to arrive after Play and for the grid to open after
    // the cover.
    const std::vector<Click> toTheLevel = {{30, "Canvas/Play"}, {100, kCover}, {130, kFirstLevel}};
    // The popup opens when the autoplay run's time is up; its frame comes from a first run with the same
    // clicks, since the same executable and script always give the same run.
    LoopRun probe = PlayLoop("loop-probe", toTheLevel, 6900);
    ASSERT_EQ(probe.result.status, 0) << probe.result.output;
    const int popup = FirstFrame(probe.trace, "popup", "name", "EndgamePopup");
    ASSERT_GT(popup, 0) << "the level never completed:\n" << probe.result.output;
    auto grids = Grids(probe.trace, 0);
    ASSERT_FALSE(grids.empty());
    EXPECT_EQ(grids.back()["unlocked"], nlohmann::json::parse("[true, false, false, false, false, false]")) << "a fresh save: level 1 only";

    // Home once the popup's bar has finished (its buttons wait for it), then Play and the cover again.
    std::vector<Click> loop = toTheLevel;
    // With the popup at frame 6500, for example, Home is clicked at 6980, Play at 7070 and the
    // cover at 7160, and the run ends after 7220 frames. The clicks up to the level must stay the
    // same as in the probe, or the popup's frame no longer applies.
    const int home = popup + 480;
    loop.push_back({home, kHome});
    loop.push_back({home + 90, "Canvas/Play"});
    loop.push_back({home + 180, kCover});
    LoopRun run = PlayLoop("loop", loop, home + 240);
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    // This looks for the game's own message in its output, so it depends on that exact wording.
    EXPECT_EQ(run.result.output.find("Input script: no UI element"), std::string::npos)
        << "every click found its element:\n" << run.result.output;

    std::vector<std::string> scenes;
    for (const auto& e : e2e::Events(run.trace, "scene")) scenes.push_back(e["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Load", "MainMenu", "LevelSelect", "Level1", "MainMenu", "LevelSelect"}));
    auto ends = e2e::Events(run.trace, "level_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_GE(ends[0]["medals"].get<int>(), 1) << "the time ran out with a medal";
    // FirstFrame takes the earliest transition to MainMenu, so this relies on start-up reaching
    // the menu without one. The transition is expected one frame after the click on Home.
    EXPECT_EQ(FirstFrame(run.trace, "transition", "to", "MainMenu"), home + 1) << "the popup's home button";

    grids = Grids(run.trace, 0);
    // One grid comes from before the level and one from after it; with a single entry, front() and
    // back() would be the same event.
    ASSERT_GE(grids.size(), 2u);
    EXPECT_EQ(grids.front()["unlocked"], nlohmann::json::parse("[true, false, false, false, false, false]"));
    EXPECT_EQ(grids.back()["unlocked"], nlohmann::json::parse("[true, true, false, false, false, false]")) << "button 2 is usable now";
    // Shows that the last grid was laid out after the way home and is not left over from the first
    // visit.
    EXPECT_GT(grids.back()["frame"].get<int>(), home);
    const auto nextWorld = Grids(run.trace, 1);
    ASSERT_FALSE(nextWorld.empty());
    EXPECT_EQ(nextWorld.back()["unlocked"], nlohmann::json::parse("[false, false, false, false, false, false]"))
        << "one medal in the first world opens nothing in the next";

    std::unique_ptr<OrvandiLib::Saving::SaveGame> record;
    // Reading the file back covers what was stored, not just what the grid displayed. GetLevelData
    // takes the world and then the level, both counted from 0, so (0, 1) is the level behind
    // button 2.
    ASSERT_TRUE(SaveSystem::LoadGameFrom(run.dir + "/data/save.dat", record, &SaveSystem::MakeRecord<BramblixSave>));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->GetLevelData(0, 0)->finished);
    EXPECT_TRUE(record->GetLevelData(0, 1)->unlocked);
    EXPECT_FALSE(record->GetLevelData(0, 1)->finished);
}

TEST(LevelSelectLoop, TheMouseAloneReachesEveryMenuScreen) {
    // Pixel positions at 1280x720 (top-left origin): Play, the cover, back twice, then a minigame button.
    const char* script =
        "{\"frame\":30,\"pointer\":[640,478],\"down\":true}\n"
        "{\"frame\":31,\"pointer\":[640,478],\"down\":false}\n"
        "{\"frame\":90,\"pointer\":[640,400],\"down\":true}\n"
        "{\"frame\":91,\"pointer\":[640,400],\"down\":false}\n"
        "{\"frame\":120,\"pointer\":[84,84],\"down\":true}\n"
        "{\"frame\":121,\"pointer\":[84,84],\"down\":false}\n"
        "{\"frame\":150,\"pointer\":[84,84],\"down\":true}\n"
        "{\"frame\":151,\"pointer\":[84,84],\"down\":false}\n"
        "{\"frame\":220,\"pointer\":[640,658],\"down\":true}\n"
        "{\"frame\":221,\"pointer\":[640,658],\"down\":false}\n";
    std::string dir = e2e::TempDir("mouse");
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the game reads it.
    std::ofstream(dir + "/input.jsonl") << script;
    e2e::RunResult result = e2e::RunGame({"--headless", "--data-dir", dir + "/data", "--input", dir + "/input.jsonl",
                                          "--trace", dir + "/trace.jsonl", "--frames", "260"});
    ASSERT_EQ(result.status, 0) << result.output;
    auto trace = e2e::ReadTrace(dir + "/trace.jsonl");
    std::vector<std::string> scenes;
    for (const auto& e : e2e::Events(trace, "scene")) scenes.push_back(e["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Load", "MainMenu", "LevelSelect", "MainMenu", "FootballMinigame"}));
    auto pressesAt = [&](int frame) {
        int n = 0;
        // The comparison adds 1 for each matching sound on that frame and 0 otherwise, so two
        // sounds on one frame count as 2.
        for (const auto& e : e2e::Events(trace, "sfx")) n += e["frame"].get<int>() == frame && e["name"] == "button press";
        return n;
    };
    EXPECT_EQ(pressesAt(91), 1) << "the cover took the click and opened the level grid";
    EXPECT_EQ(pressesAt(121), 2) << "back from the grid: the button's press and the world selection's";
    auto transitions = e2e::Events(trace, "transition");
    ASSERT_EQ(transitions.size(), 2u) << "the minigame loads without one";
    EXPECT_EQ(transitions[1]["to"], "MainMenu");
    // The two back clicks are released at 121 and 151. Had the first one left the screen, its
    // transition would have come before frame 150.
    EXPECT_GT(transitions[1]["frame"].get<int>(), 150) << "the first back only left the level grid";
}

TEST(HudHitZones, ThePauseAndBoostButtonsTakeTheMouseAroundTheirArt) {
    // At 1280x720 the pause art spans x 23..109 at the top left and the boost art x 898..1026 low on the
    // right; their touch areas reach a little further. Each case clicks pause and holds boost by the mouse.
    struct Case {
        const char* name;
        int boostX, pauseX;
        bool reached;
    };
    // The boost art starts at x 898, so 880 is 18 pixels outside it and must still hit, while 860
    // is 38 outside and must miss. The pause art ends at 109, so 122 is 13 pixels outside and 140
    // is 31.
    const Case cases[] = {
        {"beside the art, inside the touch area", 880, 122, true},
        {"beyond the touch area", 860, 140, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = e2e::TempDir(std::string("hud-") + (c.reached ? "in" : "out"));
        // The arrow goes down on frame 1 and is not let go, so the accelerator is held while boost
        // is tried.
        std::ofstream(dir + "/input.jsonl")
            << "{\"frame\":1,\"key\":\"RightArrow\",\"down\":true}\n"
            << "{\"frame\":300,\"pointer\":[" << c.boostX << ",602],\"down\":true}\n"
            << "{\"frame\":340,\"pointer\":[" << c.boostX << ",602],\"down\":false}\n"
            << "{\"frame\":400,\"pointer\":[" << c.pauseX << ",64],\"down\":true}\n"
            << "{\"frame\":401,\"pointer\":[" << c.pauseX << ",64],\"down\":false}\n";
        e2e::RunResult result =
            e2e::RunGame({"--headless", "--scene", "Level1", "--data-dir", dir + "/data", "--input",
                          dir + "/input.jsonl", "--trace", dir + "/trace.jsonl", "--frames", "420"});
        ASSERT_EQ(result.status, 0) << result.output;
        auto trace = e2e::ReadTrace(dir + "/trace.jsonl");
        auto boosts = e2e::Events(trace, "boost");
        auto pauses = e2e::Events(trace, "pause");
        if (c.reached) {
            ASSERT_EQ(boosts.size(), 2u) << "boost held from press to release";
            EXPECT_EQ(boosts[0]["frame"], 300);
            EXPECT_EQ(boosts[1]["frame"], 340);
            // One event is enough because nothing in the script closes the pause before the run
            // ends at frame 420.
            ASSERT_EQ(pauses.size(), 1u);
            EXPECT_EQ(pauses[0]["paused"], true);
        } else {
            EXPECT_TRUE(boosts.empty());
            EXPECT_TRUE(pauses.empty());
        }
    }
}

}  // namespace
