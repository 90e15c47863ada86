#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "tests/e2e/RunHelpers.h"

// The first level played by the autoplay driver: its tutorial texts come and go as the car drives through
// their areas, read back from the trace; one shown text is checked on a screenshot.
namespace {

struct HintRun {
    e2e::RunResult result;
    std::vector<nlohmann::json> trace;
    std::string shot;
};

HintRun Play(const std::string& name, int frames) {
    std::string dir = e2e::TempDir("tutorial-" + name);
    HintRun run;
    run.shot = dir + "/shot.png";
    run.result = e2e::RunGame({"--headless", "--scene", "Level1", "--autoplay", "--frames", std::to_string(frames),
                               "--data-dir", dir + "/data", "--trace", dir + "/trace.jsonl", "--screenshot", run.shot,
                               "--size", "1280x720"});
    run.trace = e2e::ReadTrace(dir + "/trace.jsonl");
    return run;
}

// name -> its states in trace order, with the frame and game time of each.
struct Step {
    std::string state;
    int frame;
    double time;
};
std::map<std::string, std::vector<Step>> Hints(const std::vector<nlohmann::json>& trace) {
    std::map<std::string, std::vector<Step>> out;
    for (const auto& l : e2e::Events(trace, "tutorial")) {
        out[l["name"].get<std::string>()].push_back(
            {l["state"].get<std::string>(), l["frame"].get<int>(), l["time"].get<double>()});
    }
    return out;
}

std::vector<std::string> States(const std::vector<Step>& steps) {
    std::vector<std::string> out;
    for (const auto& s : steps) out.push_back(s.state);
    return out;
}

TEST(Tutorial, EachTextOfTheFirstLevelShowsOnEnteringAndHidesAfterLeavingOnce) {
    HintRun run = Play("course", 2500);
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    auto hints = Hints(run.trace);
    const std::vector<std::string> once = {"enter", "shown", "exit", "hide", "hidden"};
    // The texts the car passes in the first 2500 frames, in the order of the course.
    const std::vector<std::string> course = {"Acelerar", "Turbo", "Frear", "De Costas", "Mortal", "Anel de Fogo"};
    int lastEnter = -1;
    for (const std::string& name : course) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(hints.count(name)) << "the car never reached it";
        EXPECT_EQ(States(hints[name]), once) << "one entry and one exit for a car of several colliders";
        EXPECT_GT(hints[name].front().frame, lastEnter);
        lastEnter = hints[name].front().frame;
    }
    // The first text waits for the intro; it is shown once the level has started.
    const auto& first = hints["Acelerar"];
    EXPECT_NEAR(first[1].time - first[0].time, 1.3, 0.05);
    // The fire ring text holds the game for a second of real time: sixty frames pass without game time.
    const auto& ring = hints["Anel de Fogo"];
    int frames = ring[2].frame - ring[1].frame;
    double seconds = ring[2].time - ring[1].time;
    EXPECT_NEAR(frames - seconds * 60.0, 60.0, 3.0);
    EXPECT_FALSE(hints.count("Capote")) << "the flipped-car hint waits for the driver to be thrown out";
}

TEST(Tutorial, AShownTextIsABannerOverTheScenery) {
    HintRun run = Play("shot", 150);
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    auto hints = Hints(run.trace);
    // (The run's end unloads the level, and the car leaves the area with it.)
    auto states = States(hints["Acelerar"]);
    ASSERT_GE(states.size(), 2u);
    ASSERT_EQ(states[1], "shown");
    std::string error;
    auto shot = engine::Texture::LoadFile(run.shot, &error);
    ASSERT_TRUE(shot) << error;
    ASSERT_EQ(shot->width(), 1280);
    // The banner's band, 160 to 250 pixels from the top: the dark panel with white letters on it, where the
    // level without the text shows sky and mountains.
    int dark = 0, white = 0, total = 0;
    for (int y = 720 - 250; y < 720 - 160; y += 2) {
        for (int x = 260; x < 1020; x += 2) {
            engine::Color c = shot->GetPixel(x, y);
            if (c.r < 0.3f && c.g < 0.3f && c.b < 0.4f) ++dark;
            if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ++white;
            ++total;
        }
    }
    EXPECT_GT(dark, total * 45 / 100);
    EXPECT_GT(white, total * 3 / 100);
}

}  // namespace
