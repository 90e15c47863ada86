#include "framework/saving/SharedSlab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveSystem.h"

using namespace OrvandiLib::Saving;

namespace {

struct Entry {
    int value = 0;
    std::vector<int> payload;  // owns heap memory, so a record destroyed twice or never shows under the sanitizer
};

// Records outlive the slab, spill into later blocks and to the heap, and go back in any order; each keeps its
// own value and counts its owners as a make_shared record would.
TEST(SharedSlab, RecordsOutliveTheSlabAndGoBackInAnyOrder) {
    std::vector<std::shared_ptr<Entry>> records;
    {
        SharedSlab slab(4, sizeof(Entry));  // room for a few: most records land in later blocks
        for (int i = 0; i < 300; ++i) {
            records.push_back(slab.Make<Entry>());
            records.back()->value = i;
            records.back()->payload.assign(static_cast<size_t>(i % 7 + 1), i);
        }
        std::shared_ptr<Entry> second = records[3];
        EXPECT_EQ(records[3].use_count(), 2);
    }
    EXPECT_EQ(records[0].use_count(), 1);
    std::mt19937 order(7);
    std::shuffle(records.begin(), records.end(), order);
    while (!records.empty()) {
        const Entry& e = *records.back();
        ASSERT_EQ(e.payload.size(), static_cast<size_t>(e.value % 7 + 1));
        ASSERT_EQ(e.payload.front(), e.value);
        records.pop_back();
    }
}

// The levels of a read record stay valid after the record (and the reader's slab) is gone.
TEST(SharedSlab, ALevelKeptFromAReadRecordOutlivesTheRecord) {
    SaveGame save;
    save.Initialize();
    for (int l = 0; l < 40; ++l) {
        auto d = std::make_shared<SaveGame::LevelData>();
        d->unlocked = true;
        d->bestTime = static_cast<float>(l);
        save.SetLevelData(l % 4, l / 4, d);
    }
    std::string error;
    auto read = SaveSystem::Deserialize(SaveSystem::Serialize(save), &SaveSystem::MakeRecord<SaveGame>, error);
    ASSERT_TRUE(read) << error;
    SaveGame::LevelPtr kept = read->GetLevelData(3, 9);
    EXPECT_EQ(kept.use_count(), 2);  // the table and us: a fresh entry is not taken for a shared one
    read.reset();
    EXPECT_EQ(kept.use_count(), 1);
    EXPECT_TRUE(kept->unlocked);
    EXPECT_EQ(kept->bestTime, 39.0f);
    ASSERT_TRUE(kept->ranking);
    EXPECT_EQ(kept->ranking->size(), 3u);
}

}  // namespace
