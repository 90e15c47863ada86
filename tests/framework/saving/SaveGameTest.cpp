/*
 * Checks the rules a save record keeps in memory, without any file. Level access creates the table
 * on first use, keeps the first level unlocked and hands out a detached default for a level that
 * is not stored. On top of that table the tests check the choice of the next level and the
 * counting of stars. Currency, inventory and the compact list of star flags follow with their own
 * limits.
 */
#include "framework/saving/SaveGame.h"

#include <gtest/gtest.h>

#include "framework/saving/ComposedLevelDataList.h"

using OrvandiLib::Saving::SaveGame;

namespace {

// Makes a level that is not part of any record yet; ranking and best time keep their defaults
// until a test sets them.
SaveGame::LevelPtr Level(bool unlocked, bool finished) {
    auto level = std::make_shared<SaveGame::LevelData>();
    level->unlocked = unlocked;
    level->finished = finished;
    return level;
}

TEST(SaveGame, AFreshRecordUnlocksOnlyTheFirstLevel) {
    SaveGame save;
    EXPECT_TRUE(save.GetLevelData(0, 0)->unlocked);
    EXPECT_FALSE(save.GetLevelData(0, 1)->unlocked);
    EXPECT_FALSE(save.GetLevelData(1, 0)->unlocked);
    // Starting from -1 shows that the call really writes both results, since 0 is the expected
    // answer.
    int world = -1, level = -1;
    save.GetNextWorldAndLevel(world, level);
    EXPECT_EQ(world, 0);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(save.levels->GetWorldCount(), 1);
    EXPECT_TRUE(save.inventory && save.inventory->empty());
}

TEST(SaveGame, TheFirstLevelReadsUnlockedEvenWhenStoredLocked) {
    SaveGame save;
    save.Initialize();
    // GetLevel on the table returns the entry as it is stored, while GetLevelData on the record
    // repairs the first level before returning it. Both are used here to see the entry before and
    // after.
    auto stored = save.levels->GetLevel(0, 0);
    stored->unlocked = false;
    stored->ranking.reset();
    auto read = save.GetLevelData(0, 0);
    EXPECT_EQ(read, stored);  // the live entry, now changed in the record
    EXPECT_TRUE(stored->unlocked);
    EXPECT_EQ(stored->ranking, std::vector<bool>(3, false));
}

TEST(SaveGame, ReadingAnUnstoredLevelDoesNotGrowTheRecordButStoringFillsTheGap) {
    SaveGame save;
    auto loose = save.GetLevelData(3, 7);
    EXPECT_FALSE(loose->unlocked);
    loose->unlocked = true;  // not stored: a change to it is not a change to the record
    EXPECT_EQ(save.levels->GetWorldCount(), 1);
    EXPECT_FALSE(save.GetLevelData(3, 7)->unlocked);

    save.SetLevelData(3, 7, Level(true, true));
    // Storing at (3, 7) extends the table to worlds 0 to 3 and world 3 to levels 0 to 7. The
    // levels in between are locked defaults, and world 1 stays empty.
    ASSERT_EQ(save.levels->GetWorldCount(), 4);
    EXPECT_EQ(save.levels->GetLevels(1).size(), 0u);
    ASSERT_EQ(save.levels->GetLevels(3).size(), 8u);
    for (int l = 0; l < 7; ++l) {
        EXPECT_FALSE(save.GetLevelData(3, l)->unlocked) << l;
        EXPECT_FALSE(save.GetLevelData(3, l)->finished) << l;
    }
    EXPECT_TRUE(save.GetLevelData(3, 7)->finished);
}

TEST(SaveGame, NextLevelIsTheHighestUnlockedUnfinishedOne) {
    struct Case {
        int finishedUpTo;  // levels 0..finishedUpTo of world 0 finished; 0..4 unlocked
        int world, level;
    };
    // With 0 to 3 finished, level 4 is the only open one. With all five finished nothing is open
    // and the answer falls back to (0, 0). With none finished the highest open level, 4, wins over
    // the lowest.
    for (Case c : {Case{3, 0, 4}, Case{4, 0, 0}, Case{-1, 0, 4}}) {
        SaveGame save;
        for (int l = 0; l < 5; ++l) save.SetLevelData(0, l, Level(true, l <= c.finishedUpTo));
        int world = -1, level = -1;
        save.GetNextWorldAndLevel(world, level);
        EXPECT_EQ(world, c.world) << c.finishedUpTo;
        EXPECT_EQ(level, c.level) << c.finishedUpTo;
    }
    SaveGame later;
    // The world counts before the level: (2, 1) wins over (1, 3) although 3 is the higher level
    // number.
    later.SetLevelData(2, 1, Level(true, false));
    later.SetLevelData(1, 3, Level(true, false));
    int world = -1, level = -1;
    later.GetNextWorldAndLevel(world, level);
    EXPECT_EQ(world, 2);
    EXPECT_EQ(level, 1);
}

TEST(SaveGame, StarsCountTrueRankingFlags) {
    SaveGame save;
    auto a = Level(true, true);
    a->ranking = std::vector<bool>{true, true, false};
    auto b = Level(true, true);
    // Four flags, one more than the default, to show that the count follows the length of the
    // list.
    b->ranking = std::vector<bool>{true, true, true, true};
    save.SetLevelData(0, 1, a);
    save.SetLevelData(2, 0, b);
    // World 0 gives 2 and world 2 gives 4, together 6. World 1 exists only as a gap and world 3
    // lies past the end of the table; both count as 0.
    EXPECT_EQ(save.GetTotalStarsCollected(), 6);
    EXPECT_EQ(save.GetTotalStarsCollected(0), 2);
    EXPECT_EQ(save.GetTotalStarsCollected(1), 0);
    EXPECT_EQ(save.GetTotalStarsCollected(3), 0);
}

TEST(SaveGame, SpendingNeverGoesBelowZero) {
    SaveGame save;
    save.AddToDefaultCurrency(4);
    // A price above the balance is refused as a whole, leaving the 4 untouched. Spending exactly
    // the balance, 5 of 5 below, is allowed.
    EXPECT_FALSE(save.SpendDefaultCurrency(5));
    EXPECT_EQ(save.GetDefaultCurrencyAmount(), 4);
    save.AddToDefaultCurrency(1);
    EXPECT_TRUE(save.SpendDefaultCurrency(5));
    EXPECT_EQ(save.GetDefaultCurrencyAmount(), 0);
}

TEST(SaveGame, InventoryMergesByIdAndDropsEmptyEntries) {
    SaveGame save;
    save.Initialize();
    save.AddItemToInventory("A", 2);
    save.AddItemToInventory("B", 1);
    save.AddItemToInventory("a", 4);  // ids are case-sensitive
    // Brings A from 2 to 0, which removes the entry instead of keeping it with amount 0, so B
    // moves up to index 0.
    save.AddItemToInventory("A", -2);
    ASSERT_EQ(save.inventory->size(), 2u);
    EXPECT_EQ((*save.inventory)[0].itemId, "B");
    EXPECT_EQ(save.GetItemAmount("A"), 0);
    EXPECT_EQ(save.SearchItem("A"), nullptr);
    // Repeated because a search may merge entries: asking again must not add an amount a second
    // time.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(save.GetItemAmount("B"), 1);
    EXPECT_EQ(save.GetItemAmount("a"), 4);

    // Entries added behind the record's back are merged at the next search, in order of first appearance.
    save.inventory->Add({"C", 1});
    save.inventory->Add({"B", 5});
    save.inventory->Add({"C", 2});
    // The list stands at B 1, a 4, C 1, B 5, C 2 before this search. Merging leaves B 6, a 4, C 3,
    // which is why B is checked at index 0 and C at index 2.
    EXPECT_EQ(save.GetItemAmount("C"), 3);
    ASSERT_EQ(save.inventory->size(), 3u);
    EXPECT_EQ((*save.inventory)[0].itemId, "B");
    EXPECT_EQ((*save.inventory)[0].amount, 6);
    EXPECT_EQ((*save.inventory)[2].itemId, "C");
}

}  // namespace

namespace {

// Star flags live in place up to 64 and on the heap beyond; both must behave as one list of bools.
TEST(SaveGameRanking, BehavesAsAListOfFlagsAtEverySize) {
    // 64 is the last size stored in place and 65 the first on the heap; 130 grows well past the
    // switch, and 0 covers the empty list.
    for (size_t count : {size_t{0}, size_t{3}, size_t{64}, size_t{65}, size_t{130}}) {
        std::vector<bool> expected;
        SaveGame::Ranking ranking;
        for (size_t i = 0; i < count; ++i) {
            expected.push_back(i % 3 == 0);
            ranking.push_back(i % 3 == 0);
        }
        // Guards the unsigned subtraction, which would wrap around for an empty list. For 3 flags,
        // index 1 turns from false to true.
        if (count > 2) {
            ranking.Set(count - 2, true);
            expected[count - 2] = true;
        }
        EXPECT_EQ(ranking, expected) << count;
        EXPECT_EQ(SaveGame::Ranking(expected), ranking) << count;
        // Builds a copy through the iterators, so walking the list is checked apart from its own
        // comparison operator.
        std::vector<bool> walked(ranking.begin(), ranking.end());
        EXPECT_EQ(walked, expected) << count;
        ranking.assign(count, true);
        EXPECT_EQ(ranking, std::vector<bool>(count, true)) << count;
    }
    // Flags that are all false still differ when the lengths differ; unset flags must not pass for
    // missing ones.
    EXPECT_FALSE(SaveGame::Ranking(3, false) == SaveGame::Ranking(4, false));
}

}  // namespace
