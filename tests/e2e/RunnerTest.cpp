/*
 * Checks the command line contract of the game executable by running it and reading its exit
 * status, its combined output and its trace file. Status 0 means the run went through, 1 that a
 * scene or input script could not be loaded, and 2 that the options were refused with the usage
 * text. The successful runs are judged mostly by their traces, whose last line is an exit event
 * with the number of frames played. Input scripts are written by the tests into their temporary
 * folder before the run that reads them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/RunHelpers.h"

namespace {

TEST(Runner, TheSameHeadlessRunTwiceWritesByteIdenticalTraces) {
    std::string dir = e2e::TempDir("determinism");
    // Both passes share one data folder, so the second run starts with whatever the first left
    // there and must still write the same trace.
    for (const char* name : {"a", "b"}) {
        auto r = e2e::RunGame({"--headless", "--scene", "Sandbox", "--frames", "240", "--data-dir", dir + "/data",
                               "--trace", dir + "/" + name + ".jsonl"});
        ASSERT_EQ(r.status, 0) << r.output;
    }
    std::string a = e2e::ReadText(dir + "/a.jsonl");
    // ReadText gives an empty string for a file it cannot open, so two absent traces would compare
    // equal without this check.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, e2e::ReadText(dir + "/b.jsonl"));
    auto trace = e2e::ReadTrace(dir + "/a.jsonl");
    EXPECT_EQ(e2e::Events(trace, "scene").at(0)["name"], "Sandbox");
    EXPECT_GE(e2e::Events(trace, "spawn").size(), 5u) << "the sandbox spawner ran its routine";
    EXPECT_EQ(trace.back()["event"], "exit");
    EXPECT_EQ(trace.back()["frames"], 240);
}

TEST(Runner, AnotherSeedChangesTheRun) {
    std::string dir = e2e::TempDir("seed");
    // The two command lines differ only in the seed and the trace path.
    ASSERT_EQ(e2e::RunGame({"--headless", "--frames", "120", "--seed", "1", "--trace", dir + "/a.jsonl"}).status, 0);
    ASSERT_EQ(e2e::RunGame({"--headless", "--frames", "120", "--seed", "2", "--trace", dir + "/b.jsonl"}).status, 0);
    EXPECT_NE(e2e::ReadText(dir + "/a.jsonl"), e2e::ReadText(dir + "/b.jsonl"));
}

// With a fixed step the frame count follows from the time: 2 seconds at 0.05 a step are 40 frames.
TEST(Runner, SecondsStopsInGameTime) {
    std::string dir = e2e::TempDir("seconds");
    auto r = e2e::RunGame({"--headless", "--seconds", "2", "--dt", "0.05", "--trace", dir + "/t.jsonl"});
    ASSERT_EQ(r.status, 0) << r.output;
    auto trace = e2e::ReadTrace(dir + "/t.jsonl");
    EXPECT_EQ(trace.back()["frames"], 40);
}

TEST(Runner, BadOptionsPrintUsageAndExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},          {"--frames"},         {"--frames", "zero"}, {"--size", "12x"},
        {"--dt", "-1"},       {"--world", "1"},     {"--screenshot-every", "5"},
        // A step this small never ends a run.
        {"--dt", "0.00001", "--headless", "--frames", "3"},
        // Indices the world catalog does not have.
        {"--headless", "--frames", "3", "--scene", "Level1", "--world", "40", "--level", "0"},
        {"--headless", "--frames", "3", "--scene", "Level1", "--world", "0", "--level", "99999"},
    };
    for (const auto& args : cases) {
        auto r = e2e::RunGame(args);
        // The joined arguments go into the failure messages, as nothing else tells which case of
        // the loop failed.
        std::string all;
        for (const auto& a : args) all += a + " ";
        EXPECT_EQ(r.status, 2) << all << r.output;
        EXPECT_NE(r.output.find("usage: bramblix"), std::string::npos) << all;
    }
}

TEST(Runner, UnloadableSceneOrScriptExitsOneWithAMessage) {
    std::string dir = e2e::TempDir("bad");
    auto r = e2e::RunGame({"--headless", "--scene", "NoSuchScene", "--frames", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("NoSuchScene"), std::string::npos) << r.output;
    // The line is valid JSON and only the key name is unknown, so the refusal must come from the
    // key lookup and name the file and its line, counted from 1.
    std::ofstream(dir + "/bad.jsonl") << "{\"frame\": 3, \"key\": \"Teleport\", \"down\": true}\n";
    r = e2e::RunGame({"--headless", "--frames", "5", "--input", dir + "/bad.jsonl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("bad.jsonl:1: unknown key"), std::string::npos) << r.output;
}

TEST(Runner, AFolderOrAFrameBeyondTheIntRangeIsAnUnloadableScript) {
    std::string dir = e2e::TempDir("badscript");
    // The folder itself is given as the script. On Linux a folder can be opened for reading and
    // only the read fails, so a check of the open alone would take it for an empty script.
    auto r = e2e::RunGame({"--headless", "--frames", "5", "--input", dir});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot read the input script"), std::string::npos) << r.output;
    // 2147483648 is one past the largest 32-bit int, and 4294967296 would become 0 if cut to 32
    // bits, a frame that looks valid. The file is rewritten on each pass, and the temporary stream
    // closes it before the game starts.
    for (const char* frame : {"4294967296", "2147483648", "-1"}) {
        std::ofstream(dir + "/far.jsonl") << "{\"frame\": " << frame << ", \"key\": \"RightArrow\", \"down\": true}\n";
        r = e2e::RunGame({"--headless", "--frames", "5", "--input", dir + "/far.jsonl"});
        EXPECT_EQ(r.status, 1) << frame << ": " << r.output;
        EXPECT_NE(r.output.find("far.jsonl:1: needs \"frame\""), std::string::npos) << r.output;
    }
}

// The pause click comes at frame 120, half way through the 4 seconds, which are 240 frames at 60 a
// second. If the limit counted game time, the clock would stand still behind the popup and the run
// would go on to frame 900, far outside the tolerance of one frame.
TEST(Runner, SecondsEndARunEvenBehindAPopupThatStopsGameTime) {
    std::string dir = e2e::TempDir("seconds-paused");
    std::ofstream(dir + "/pause.jsonl") << "{\"frame\":120,\"click\":\"HUD/Pause\"}\n";
    // The frame limit only stops a run that would otherwise go on for ever.
    auto r = e2e::RunGame({"--headless", "--scene", "Level1", "--data-dir", dir + "/data", "--seconds", "4", "--frames",
                           "900", "--input", dir + "/pause.jsonl", "--trace", dir + "/t.jsonl"});
    ASSERT_EQ(r.status, 0) << r.output;
    auto trace = e2e::ReadTrace(dir + "/t.jsonl");
    ASSERT_FALSE(e2e::Events(trace, "pause").empty()) << "the popup stopped game time";
    EXPECT_NEAR(trace.back()["frames"].get<int>(), 240, 1);
}

TEST(Runner, HelpAndVersion) {
    auto help = e2e::RunGame({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
    auto version = e2e::RunGame({"--version"});
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(version.output.rfind("bramblix ", 0), 0u);
}

}  // namespace
