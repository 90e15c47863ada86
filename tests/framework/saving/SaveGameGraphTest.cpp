/*
 * Builds save records whose object graphs contain shared, null or missing parts and checks that
 * the different ways of writing and reading them agree. One test compares the bytes of the direct
 * writer with those of the generic writer run on the record's graph, then reloads them through
 * SaveSystem. The other compares the one-pass reader with the general one, first on the writer's
 * own streams and then on copies with one byte changed. Both take their records from the same
 * table, and each builds its own, so nothing carries over between them.
 */
#include "framework/saving/SaveGameGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/storage/nrbf/Reader.h"
#include "engine/storage/nrbf/Writer.h"
#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveSystem.h"

using namespace OrvandiLib::Saving;

namespace {

struct Case {
    const char* what;
    std::function<void(SaveGame&)> build;
    bool onePass;  // read back by the one-pass reader (else by the general one)
};

// Histories whose stream order is easy to get wrong.
std::vector<Case> Cases() {
    return {
        {"no table, no inventory", [](SaveGame&) {}, true},
        {"fresh", [](SaveGame& s) { s.Initialize(); }, true},
        {"one entry in two places", [](SaveGame& s) {
             // This entry already stands at (0, 0) in the table. Setting the same pointer at (1,
             // 3) and (0, 2) makes the stream refer to one object from several positions, with
             // gaps around them.
             auto shared = s.GetLevelData(0, 0);
             s.SetLevelData(1, 3, shared);
             s.SetLevelData(0, 2, shared);
         }, true},
        {"one world in two places", [](SaveGame& s) {
             s.SetLevelData(0, 4, std::make_shared<SaveGame::LevelData>());
             s.levels->GetWorlds().Add(s.levels->GetWorlds()[0]);
             s.levels->AddWorld();
         }, true},
        {"null rankings, null ids, empty worlds", [](SaveGame& s) {
             auto level = std::make_shared<SaveGame::LevelData>();
             level->ranking.reset();
             // Storing at world 3 also brings worlds 1 and 2 into being with no levels in them.
             s.SetLevelData(3, 0, level);
             s.Initialize();
             s.inventory->Add({std::nullopt, 4});
             s.inventory->Add({"x", 1});
         }, false},
        {"a run of nulls past 255", [](SaveGame& s) { s.SetLevelData(0, 600, std::make_shared<SaveGame::LevelData>()); }, true},
        {"non-ASCII item ids", [](SaveGame& s) { s.AddItemToInventory("maçã", 2); }, false},
    };
}

// The record's own writer must give exactly the stream of the generic writer on the record's graph.
TEST(SaveGameGraph, TheRecordWriterMatchesTheGraphWriter) {
    for (const Case& c : Cases()) {
        SaveGame save;
        c.build(save);
        std::string direct, viaGraph;
        SaveGameGraph::Write(save, direct);
        // The generic writer can refuse a graph, so its result is asserted first; otherwise the
        // comparison below would run against an incomplete string.
        ASSERT_TRUE(engine::nrbf::Writer::Write(SaveGameGraph::ToGraph(save), viaGraph)) << c.what;
        EXPECT_EQ(direct, viaGraph) << c.what;

        std::string error;
        auto back = SaveSystem::Deserialize(direct, &SaveSystem::MakeRecord<SaveGame>, error);
        ASSERT_TRUE(back) << c.what << ": " << error;
        EXPECT_EQ(back->ToJson(), save.ToJson()) << c.what;
        // JSON spells out a shared level once per position, so equal JSON cannot show whether two
        // positions still hold one object. Comparing the bytes again can.
        EXPECT_EQ(SaveSystem::Serialize(*back), direct) << c.what << ": sharing and list bookkeeping survive a reload";
    }
}

// The one-pass reader takes the writer's own layout and must agree with the general reader on it.
TEST(SaveGameGraph, TheOnePassReaderAgreesWithTheGeneralReader) {
    for (const Case& c : Cases()) {
        SaveGame save;
        c.build(save);
        std::string stream;
        SaveGameGraph::Write(save, stream);
        auto fast = SaveGameGraph::ReadWritersLayout(stream, &SaveSystem::MakeRecord<SaveGame>);
        // Checked in both directions: the cases marked false must be refused with null, not merely
        // read more slowly.
        EXPECT_EQ(fast != nullptr, c.onePass) << c.what;
        if (!fast) continue;
        engine::nrbf::Graph graph;
        ASSERT_TRUE(engine::nrbf::Reader::Read(stream, graph).ok) << c.what;
        std::string error;
        // The stream's size goes along because the general reader limits how many objects a stream
        // of that size may yield.
        auto general = SaveGameGraph::FromGraph(graph, &SaveSystem::MakeRecord<SaveGame>, stream.size(), error);
        ASSERT_TRUE(general) << c.what << ": " << error;
        EXPECT_EQ(fast->ToJson(), general->ToJson()) << c.what;
        std::string again;
        SaveGameGraph::Write(*fast, again);
        EXPECT_EQ(again, stream) << c.what;
        // Any byte changed, the stream is no longer the writer's; either reader must then agree or refuse.
        for (size_t at = 0; at < stream.size(); at += std::max<size_t>(7, stream.size() / 150)) {
            // The step keeps long streams affordable: 3000 bytes are probed every 20 bytes at 150
            // places, while 700 bytes use the minimum step of 7 and give 100.
            std::string bent = stream;
            // XOR with a nonzero constant changes the byte whatever its value was, so no round
            // tests the unchanged stream.
            bent[at] = static_cast<char>(bent[at] ^ 0x5A);
            auto bentFast = SaveGameGraph::ReadWritersLayout(bent, &SaveSystem::MakeRecord<SaveGame>);
            // Refusing is a valid answer here. Only a stream the fast reader accepts obliges the
            // general reader to accept it too, with the same content.
            if (!bentFast) continue;
            engine::nrbf::Graph g;
            ASSERT_TRUE(engine::nrbf::Reader::Read(bent, g).ok) << c.what << " byte " << at;
            auto bentGeneral = SaveGameGraph::FromGraph(g, &SaveSystem::MakeRecord<SaveGame>, bent.size(), error);
            ASSERT_TRUE(bentGeneral) << c.what << " byte " << at << ": " << error;
            EXPECT_EQ(bentFast->ToJson(), bentGeneral->ToJson()) << c.what << " byte " << at;
        }
    }
}

}  // namespace
