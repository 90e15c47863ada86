/*
 * Drives the game executable twice per catalog level: an autoplay run leaves a replay file and a
 * trace, then a second run plays that file and prints one line with both outcomes. RecordLevel
 * makes the file, ParseReplayLine turns the printed line into two Result values, and the
 * parameterized case compares them with each other and with the trace of the first run. A last
 * test feeds damaged, misplaced or mismatched replays to the same option and expects a refusal.
 * Recording has to come first everywhere, since the other steps read what it wrote.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/RunHelpers.h"
#include "tests/support/CatalogLevels.h"

// Best runs kept by the real executable and played again with --replay.
namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(BRAMBLIX_SOURCE_DIR) + "/content";


// One half of the printed line; the same shape serves the replayed and the recorded end so that
// they compare field by field.
struct Result {
    int score = 0, medals = 0;
    double x = 0, y = 0;
};

// "replay: score S, medals M, car at (X, Y); recorded: score S, medals M, car at (X, Y)"
bool ParseReplayLine(const std::string& output, Result& replayed, Result& recorded) {
    // Searches rather than matches the whole text, because the output holds stdout and stderr
    // together. Groups 1 to 4 fill replayed and 5 to 8 recorded; without a match both stay as the
    // caller passed them. A score may be negative, a medal count may not.
    std::smatch m;
    const std::regex line(R"(replay: score (-?\d+), medals (\d+), car at \((-?[\d.]+), (-?[\d.]+)\); recorded: score (-?\d+), medals (\d+), car at \((-?[\d.]+), (-?[\d.]+)\))");
    if (!std::regex_search(output, m, line)) return false;
    replayed = {std::stoi(m[1]), std::stoi(m[2]), std::stod(m[3]), std::stod(m[4])};
    recorded = {std::stoi(m[5]), std::stoi(m[6]), std::stod(m[7]), std::stod(m[8])};
    return true;
}

// An autoplay run of Level1, its best replay kept in dir/data; returns the file.
std::string RecordLevel(const std::string& dir, const std::string& scene) {
    // The check below is an EXPECT because gtest's ASSERT macros return void and this function
    // returns a string. A failed run therefore still yields a path, and callers must check that
    // the file is there.
    auto run = e2e::RunGame({"--headless", "--scene", scene, "--autoplay", "--frames", "6400", "--data-dir",
                             dir + "/data", "--trace", dir + "/trace.jsonl"});
    EXPECT_EQ(run.status, 0) << run.output;
    return dir + "/data/replays/" + scene + ".replay";
}

// An empty catalog would generate no cases of EveryLevel at all, so this plain test is what fails
// then.
TEST(Replay, TheCatalogHasLevels) { EXPECT_FALSE(testsupport::CatalogLevels(kContent).empty()); }

// One case a level of the catalog, so the levels run side by side.
class EveryLevel : public ::testing::TestWithParam<std::string> {
protected:
    // A skip raised in SetUp keeps the test body from running, so an excluded level never starts
    // the game.
    void SetUp() override {
        if (!testsupport::ReplaysLevel(kContent, GetParam())) GTEST_SKIP() << testsupport::kReplaySkipped;
    }
};

TEST_P(EveryLevel, AnAutoplayRunIsKeptSmallAndReplaysHeadlessToTheSameEnd) {
    const std::string& scene = GetParam();
    const std::string dir = e2e::TempDir("replay-" + scene);
    const std::string file = RecordLevel(dir, scene);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_LT(fs::file_size(file), 20u * 1024u) << "a whole level run with its ghost track";
    auto ends = e2e::Events(e2e::ReadTrace(dir + "/trace.jsonl"), "level_end");
    ASSERT_FALSE(ends.empty());

    // The replay gets a data folder of its own; in the first one the recorded file already exists
    // and would hide whether watching had saved another.
    auto played = e2e::RunGame({"--headless", "--replay", file, "--data-dir", dir + "/other", "--trace",
                                dir + "/replay.jsonl"});
    ASSERT_EQ(played.status, 0) << played.output;
    Result replayed, recorded;
    ASSERT_TRUE(ParseReplayLine(played.output, replayed, recorded)) << played.output;
    // First ties the recorded half to the trace of the original run, then the replayed half to the
    // recorded one; two equal but wrong halves would pass the second check alone.
    EXPECT_EQ(recorded.score, ends.back()["score"].get<int>());
    EXPECT_EQ(replayed.score, recorded.score);
    EXPECT_EQ(replayed.medals, recorded.medals);
    EXPECT_NEAR(replayed.x, recorded.x, 1e-3);
    EXPECT_NEAR(replayed.y, recorded.y, 1e-3);
    // Watching earns nothing: no save progress is written by a replay.
    EXPECT_FALSE(fs::exists(dir + "/other/replays/" + scene + ".replay"));
}

// The scene name becomes the test name, so it must be unique and hold only characters gtest
// accepts there.
INSTANTIATE_TEST_SUITE_P(Catalog, EveryLevel, ::testing::ValuesIn(testsupport::CatalogLevels(kContent)),
                         [](const ::testing::TestParamInfo<std::string>& level) { return level.param; });

TEST(Replay, BadFilesAndChangedContentAreRefusedWithOneMessageAndStatus1) {
    const std::string dir = e2e::TempDir("replay-bad");
    const std::string good = RecordLevel(dir, "Level1");
    const std::string bytes = e2e::ReadText(good);
    // Keeps the edits below in range and apart: with 41 bytes the cut file has 13, the flipped
    // byte is at index 20 and the raised one at index 4.
    ASSERT_GT(bytes.size(), 40u);
    auto write = [&](const std::string& name, const std::string& data) {
        std::ofstream(dir + "/" + name, std::ios::binary) << data;
        return dir + "/" + name;
    };
    std::string newer = bytes;
    newer[4] = static_cast<char>(newer[4] + 1);
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x5a);
    fs::create_directories(dir + "/folder.replay");

    // The same content with the level's scene changed by one byte.
    const std::string changed = dir + "/content";
    // The good replay was recorded on the original content. The newline appended to the copy
    // leaves the JSON's meaning alone, so only a comparison of bytes can tell the two apart.
    fs::copy(kContent, changed, fs::copy_options::recursive);
    {
        std::ofstream(changed + "/scenes/Level1.scene.json", std::ios::app) << "\n";
    }
    struct Case {
        std::string name;
        std::vector<std::string> args;
        const char* why;
    };
    // The write calls run while this list is built, so each file is on disk before the loop starts
    // the game.
    const std::vector<Case> cases = {
        {"truncated", {write("cut.replay", bytes.substr(0, bytes.size() / 3))}, "truncated"},
        {"corrupt", {write("flipped.replay", flipped)}, "damaged"},
        {"newer", {write("newer.replay", newer)}, "newer version"},
        {"not a replay", {write("script.replay", "{\"frame\":1}\n")}, "not a replay"},
        {"missing", {dir + "/none.replay"}, "no such file"},
        {"folder", {dir + "/folder.replay"}, "not a regular file"},
        {"changed content", {good, "--content-dir", changed}, "other content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The replay option stands last because the first entry of each case's args is its value;
        // further entries, as in the changed content case, follow as options of their own.
        std::vector<std::string> args = {"--headless", "--data-dir", dir + "/data2", "--replay"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = e2e::RunGame(args);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("cannot be played"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("replay: score"), std::string::npos) << "nothing was played";
    }
}

}  // namespace
