/*
 * Starts the game directly in Level1, feeds it key and button entries or lets autoplay drive, and
 * checks the driving, flips, scoring and pausing through the events in the trace. PlayLevel builds
 * the command line and runs the game to its end before any check is made. Titles and Has then
 * reduce the score events to a simple lookup by title. Timings inside the scripts are frame
 * numbers, while the length of a run is given in seconds or in frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/RunHelpers.h"

// The first level, played headless by input scripts and by the autoplay driver, read back from the trace.
namespace {

struct LevelRun {
    e2e::RunResult result;
    std::vector<nlohmann::json> trace;
};

// Runs the level once in a directory named after the test case. An empty script leaves out --input
// altogether, as the idle and autoplay runs need, and the caller's own arguments, which carry the
// run length, go last.
LevelRun PlayLevel(const std::string& name, const std::vector<std::string>& script, std::vector<std::string> args) {
    std::string dir = e2e::TempDir("level-" + name);
    std::vector<std::string> all = {"--headless", "--scene", "Level1", "--data-dir", dir + "/data",
                                    "--trace", dir + "/trace.jsonl"};
    if (!script.empty()) {
        // The stream closes at the end of this block, before the game is started on the file.
        std::ofstream out(dir + "/input.jsonl");
        for (const auto& line : script) out << line << "\n";
        all.push_back("--input");
        all.push_back(dir + "/input.jsonl");
    }
    all.insert(all.end(), args.begin(), args.end());
    LevelRun run;
    run.result = e2e::RunGame(all);
    run.trace = e2e::ReadTrace(dir + "/trace.jsonl");
    return run;
}

// Titles stay in scoring order with repeats kept, and a score without a title becomes an empty
// string.
std::vector<std::string> Titles(const std::vector<nlohmann::json>& trace) {
    std::vector<std::string> out;
    for (const auto& s : e2e::Events(trace, "score")) out.push_back(s.value("title", ""));
    return out;
}

bool Has(const std::vector<std::string>& titles, const std::string& title) {
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

TEST(Level, ThePedalsAndTheRightArrowDriveTheCarTowardsPlusX) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        bool moves;
    };
    // The idle case is the control: it shows that the distance in the other two comes from the
    // input and not from a car that rolls by itself. Neither driving script has a release, so the
    // key or pedal stays down to the end.
    const Case cases[] = {
        {"idle", {}, false},
        {"arrow", {R"({"frame":1,"key":"RightArrow","down":true})"}, true},
        {"pedal", {R"({"frame":10,"press":"HUD/Accelerate"})"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRun run = PlayLevel(c.name, c.script, {"--seconds", "8"});
        ASSERT_EQ(run.result.status, 0) << run.result.output;
        auto phases = e2e::Events(run.trace, "phase");
        ASSERT_FALSE(phases.empty());
        EXPECT_EQ(phases.back()["phase"], "Drive") << "the intro hands over to the drive";
        auto cars = e2e::Events(run.trace, "car");
        ASSERT_GE(cars.size(), 5u);
        // Distance is taken between the first and last car samples, so it needs several of them.
        // It is signed: driving must gain more than 40 in x, while the idle car may drift by less
        // than 1 either way.
        double travelled = cars.back()["x"].get<double>() - cars.front()["x"].get<double>();
        if (c.moves) {
            EXPECT_GT(travelled, 40.0);
        } else {
            EXPECT_LT(std::abs(travelled), 1.0);
        }
    }
}

TEST(Level, TheFirstRampJumpFlipsBackwardsWithTheAcceleratorAndForwardsWithTheBrake) {
    // The wheels keep turning in the air and the chassis turns against them: driving them forward tips the
    // nose up into a backflip, braking them tips it down into a frontflip.
    LevelRun gas = PlayLevel("gas", {R"({"frame":1,"key":"RightArrow","down":true})"}, {"--seconds", "23"});
    ASSERT_EQ(gas.result.status, 0) << gas.result.output;
    auto titles = Titles(gas.trace);
    ASSERT_TRUE(Has(titles, "De Costas!")) << gas.result.output;
    // A backflip may be scored more than once and each must be worth +100. The assertion above
    // makes sure there is at least one to look at.
    for (const auto& s : e2e::Events(gas.trace, "score")) {
        if (s["title"] == "De Costas!") {
            EXPECT_EQ(s["points"], "+100");
        }
    }
    EXPECT_TRUE(Has(titles, "Aéreo!"));

    // Until frame 1135 the input is the same as in the first run, and on that frame the
    // accelerator is swapped for the brake. The number is tied to the moment of the jump, so a
    // change to the car's speed before the ramp would call for a new one.
    LevelRun brake = PlayLevel("brake",
                               {R"({"frame":1,"key":"RightArrow","down":true})",
                                R"({"frame":1135,"key":"RightArrow","down":false})",
                                R"({"frame":1135,"press":"HUD/Brake"})"},
                               {"--seconds", "23"});
    ASSERT_EQ(brake.result.status, 0) << brake.result.output;
    titles = Titles(brake.trace);
    EXPECT_TRUE(Has(titles, "Mortal!"));
    EXPECT_FALSE(Has(titles, "De Costas!"));
}

TEST(Level, AutoplayDrivesTheWholeLevelTimeAndEndsWithAScore) {
    // In frames, not game seconds: once the level is complete the game stands still behind its popup.
    LevelRun run = PlayLevel("autoplay", {}, {"--autoplay", "--frames", "6300"});
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    auto drive = e2e::Events(run.trace, "phase");
    ASSERT_FALSE(drive.empty());
    auto ends = e2e::Events(run.trace, "level_end");
    ASSERT_EQ(ends.size(), 1u) << "the time ran out once, with the car on its wheels";
    // The last phase event marks the start of the drive. If that is at 5.0, the level may not end
    // before 104.999; the small slack absorbs rounding in the logged times.
    EXPECT_GE(ends[0]["time"].get<double>() - drive.back()["time"].get<double>(), 100.0 - 1e-3);
    EXPECT_GT(ends[0]["score"].get<int>(), 0);
    EXPECT_GE(ends[0]["medals"].get<int>(), 1) << "the driver reaches the first medal";
    EXPECT_FALSE(e2e::Events(run.trace, "landing").empty());
    EXPECT_FALSE(e2e::Events(run.trace, "boost").empty()) << "it uses the boost meter";
    auto cars = e2e::Events(run.trace, "car");
    ASSERT_FALSE(cars.empty());
    EXPECT_GT(cars.back()["x"].get<double>(), 1500.0) << "it got to the finish";
    auto analytics = e2e::Events(run.trace, "analytics");
    ASSERT_FALSE(analytics.empty());
    // World and level are counted from 0 in this name, so the first level of the first world is
    // W0L0.
    EXPECT_EQ(analytics[0]["name"], "W0L0_Start");
    auto titles = Titles(run.trace);
    EXPECT_TRUE(Has(titles, "Nas Chamas!")) << "through the fire rings on the way";
}

TEST(Level, PauseFreezesTheLevelUntilThePopupClosesAndEscapeRestartsIt) {
    // Frames go on counting while the game is paused, so the script can still time the close click
    // at 520 although game time stands still.
    LevelRun run = PlayLevel("pause",
                             {R"({"frame":1,"key":"RightArrow","down":true})",
                              R"({"frame":400,"click":"HUD/Pause"})",
                              R"({"frame":520,"click":"PopupManager/Canvas 50/PausePopup(Clone)/Panel/Close"})",
                              R"({"frame":600,"key":"Escape","down":true})",
                              R"({"frame":601,"key":"Escape","down":false})"},
                             {"--frames", "720"});
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    auto pauses = e2e::Events(run.trace, "pause");
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0]["paused"], true);
    EXPECT_EQ(pauses[1]["paused"], false);
    // The times are compared exactly, since a clock that has stopped gives the same value twice.
    EXPECT_EQ(pauses[0]["time"], pauses[1]["time"]) << "game time stood still while the popup was open";
    auto popups = e2e::Events(run.trace, "popup");
    ASSERT_FALSE(popups.empty());
    EXPECT_EQ(popups[0]["name"], "PausePopup");
    const int pausedAt = pauses[0]["frame"].get<int>();
    const int resumedAt = pauses[1]["frame"].get<int>();
    for (const auto& car : e2e::Events(run.trace, "car")) {
        int frame = car["frame"].get<int>();
        // Both bounds are strict, so a car sample on the very frame of the pause or the resume is
        // accepted.
        EXPECT_FALSE(frame > pausedAt && frame < resumedAt) << "no driving while paused";
    }
    auto transitions = e2e::Events(run.trace, "transition");
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions[0]["to"], "Level1");
    EXPECT_EQ(e2e::Events(run.trace, "scene").back()["name"], "Level1");
    // The restarted scene has the same name as the one the run began with, so the frame tells them
    // apart: it must come after the Escape at 600. The run goes on to 720 to leave time for the
    // transition.
    EXPECT_GT(e2e::Events(run.trace, "scene").back()["frame"].get<int>(), 600) << "the level started again";
}

}  // namespace
