#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "e2e/RunHelpers.h"
#include "framework/saving/SaveSystem.h"
#include "game/config/BramblixSave.h"

namespace {

using OrvandiLib::Saving::SaveSystem;

// The props course (the second level of the first world) played by the autoplay driver until its time is up.
TEST(PropsCourse, AutoplayMeetsEveryPropAndTheLevelCompleteFlowSavesTheLevel) {
    const std::string dir = e2e::TempDir("props-course");
    const std::string trace = dir + "/trace.jsonl";
    auto run = e2e::RunGame({"--headless", "--scene", "Level2", "--world", "0", "--level", "1", "--autoplay",
                             "--frames", "2400", "--seed", "7", "--data-dir", dir + "/data", "--trace", trace});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = e2e::ReadTrace(trace);

    std::vector<std::string> titles;
    for (const auto& s : e2e::Events(lines, "score")) titles.push_back(s.value("title", ""));
    auto count = [&](const std::string& t) { return std::count(titles.begin(), titles.end(), t); };
    EXPECT_EQ(count("Quebra 3 caixas!"), 1);

    // A ring reports the car many times while it passes; the title comes once per ring.
    std::vector<std::string> rings;
    for (const auto& p : e2e::Events(lines, "prop")) {
        if (p.value("call", "") == "OnFireRing" &&
            std::find(rings.begin(), rings.end(), p.value("object", "")) == rings.end()) {
            rings.push_back(p.value("object", ""));
        }
    }
    EXPECT_EQ(rings.size(), 3u);
    EXPECT_EQ(count("Nas Chamas!"), static_cast<long>(rings.size()));

    // The car's body sets the explosive off, not the driver: it blows up without the driver's title.
    bool exploded = false;
    for (const auto& p : e2e::Events(lines, "prop")) exploded = exploded || p.value("call", "") == "Explode";
    EXPECT_TRUE(exploded);
    EXPECT_EQ(count("TNT!"), 0);

    // The pad bonus is scored once the car has left a pad, never before the first one.
    int firstPad = -1;
    int firstVelozzz = -1;
    for (const auto& l : lines) {
        const std::string ev = l.value("event", "");
        if (firstPad < 0 && ev == "prop" && l.value("call", "") == "EnterGroundBoost") firstPad = l.value("frame", 0);
        if (firstVelozzz < 0 && ev == "score" && l.value("title", "") == "Velozzz!") firstVelozzz = l.value("frame", 0);
    }
    ASSERT_GE(firstPad, 0);
    ASSERT_GE(firstVelozzz, 0);
    EXPECT_GT(firstVelozzz, firstPad);

    // Time up: the level end, then the save, then the level complete popup, in that order.
    size_t end = lines.size(), save = lines.size(), popup = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string ev = lines[i].value("event", "");
        if (ev == "level_end" && end == lines.size()) end = i;
        if (ev == "save" && end < lines.size() && save == lines.size()) save = i;
        if (ev == "popup" && lines[i].value("name", "") == "EndgamePopup" && popup == lines.size()) popup = i;
    }
    ASSERT_LT(end, lines.size()) << "the level time never ran out";
    EXPECT_GE(lines[end].value("medals", 0), 1) << "a good run reaches a medal";
    ASSERT_LT(save, lines.size());
    EXPECT_TRUE(lines[save].value("ok", false));
    ASSERT_LT(popup, lines.size());
    EXPECT_LT(save, popup);

    std::unique_ptr<OrvandiLib::Saving::SaveGame> record;
    ASSERT_TRUE(SaveSystem::LoadGameFrom(dir + "/data/save.dat", record, &SaveSystem::MakeRecord<BramblixSave>));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->GetLevelData(0, 1)->finished);
    EXPECT_FALSE(record->GetLevelData(0, 0)->finished) << "only the level played is marked";
}

}  // namespace
