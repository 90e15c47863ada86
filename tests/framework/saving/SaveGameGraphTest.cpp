#include "framework/saving/SaveGameGraph.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/storage/nrbf/Writer.h"
#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveSystem.h"

using namespace OrvandiLib::Saving;

namespace {

// The record's own writer must give exactly the stream of the generic writer on the record's graph; the
// histories here are the ones whose order is easy to get wrong.
TEST(SaveGameGraph, TheRecordWriterMatchesTheGraphWriter) {
    struct Case {
        const char* what;
        std::function<void(SaveGame&)> build;
    };
    const Case cases[] = {
        {"no table, no inventory", [](SaveGame&) {}},
        {"fresh", [](SaveGame& s) { s.Initialize(); }},
        {"one entry in two places", [](SaveGame& s) {
             auto shared = s.GetLevelData(0, 0);
             s.SetLevelData(1, 3, shared);
             s.SetLevelData(0, 2, shared);
         }},
        {"one world in two places", [](SaveGame& s) {
             s.SetLevelData(0, 4, std::make_shared<SaveGame::LevelData>());
             s.levels->GetWorlds().Add(s.levels->GetWorlds()[0]);
             s.levels->AddWorld();
         }},
        {"null rankings, null ids, empty worlds", [](SaveGame& s) {
             auto level = std::make_shared<SaveGame::LevelData>();
             level->ranking.reset();
             s.SetLevelData(3, 0, level);
             s.Initialize();
             s.inventory->Add({std::nullopt, 4});
             s.inventory->Add({"x", 1});
         }},
        {"a run of nulls past 255", [](SaveGame& s) { s.SetLevelData(0, 600, std::make_shared<SaveGame::LevelData>()); }},
    };
    for (const Case& c : cases) {
        SaveGame save;
        c.build(save);
        std::string direct, viaGraph;
        SaveGameGraph::Write(save, direct);
        ASSERT_TRUE(engine::nrbf::Writer::Write(SaveGameGraph::ToGraph(save), viaGraph)) << c.what;
        EXPECT_EQ(direct, viaGraph) << c.what;

        std::string error;
        auto back = SaveSystem::Deserialize(direct, &SaveSystem::MakeRecord<SaveGame>, error);
        ASSERT_TRUE(back) << c.what << ": " << error;
        EXPECT_EQ(back->ToJson(), save.ToJson()) << c.what;
        EXPECT_EQ(SaveSystem::Serialize(*back), direct) << c.what << ": sharing and list bookkeeping survive a reload";
    }
}

}  // namespace
