/*
 * Checks how the prize database finds items by id and class, how it treats duplicates, and what it
 * reports about a list that was filled in directly. Two prize classes from the test support let an
 * id exist under the wrong class. Results are judged by the list, the returned pointer and the
 * captured log, since a refusal shows up as a log line.
 */
#include "framework/prizes/ItemDatabase.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "framework/prizes/PrizeTypes.h"
#include "tests/framework/prizes/PrizeTestSupport.h"

namespace {

using OrvandiLib::Prizes::ItemDatabase;
using prize_test::CountingPrize;
using prize_test::MakePrize;
using prize_test::OtherPrize;

class ItemDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        OrvandiLib::RegisterPrizeTypes();
    }
};

TEST_F(ItemDatabaseTest, LookUpsFindTheFirstItemWithTheExactIdAsTheAskedClass) {
    ItemDatabase db;
    auto coins = MakePrize<CountingPrize>("coins");
    auto hat = MakePrize<OtherPrize>("hat");
    db.prizes = {coins, hat};
    struct Case {
        const char* id;
        bool asCounting;
        const OrvandiLib::Prizes::PrizeItem* expected;
        bool notFoundError;
    };
    // A null result has two causes that the log tells apart: "hat" asked for as a CountingPrize
    // exists, so no not-found error is logged, while "Coins" matches no id and does log it.
    const Case cases[] = {
        {"coins", true, coins.get(), false},
        {"hat", false, hat.get(), false},
        {"hat", true, nullptr, false},  // there, but not of that class
        {"Coins", true, nullptr, true},  // ids compare exactly
        {"", true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        engine::LogCapture log;
        const OrvandiLib::Prizes::PrizeItem* found =
            c.asCounting ? static_cast<OrvandiLib::Prizes::PrizeItem*>(db.GetItemDefinition<CountingPrize>(c.id).get())
                         : db.GetItemDefinition<OrvandiLib::Prizes::PrizeItem>(c.id).get();
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(log.Contains(std::string("Not item with id [") + c.id + "] was found on the database"),
                  c.notFoundError);
    }
}

TEST_F(ItemDatabaseTest, ASecondItemWithAKnownIdIsRefusedAndTheFirstIsKept) {
    ItemDatabase db;
    auto first = MakePrize<CountingPrize>("coins", "Coins");
    auto second = MakePrize<OtherPrize>("coins", "Other Coins");
    {
        engine::LogCapture log;
        db.RegisterPrize(first);
        EXPECT_TRUE(log.Lines().empty()) << "a successful registration is not an error";
    }
    engine::LogCapture log;
    // The refusal names the item that was kept, Coins (CountingPrize), not the rejected one.
    db.RegisterPrize(second);
    ASSERT_EQ(db.prizes.size(), 1u);
    EXPECT_EQ(db.prizes[0], first);
    EXPECT_TRUE(log.Contains("Trying to register item [coins] witch is already registered: Coins (CountingPrize)"));
    EXPECT_EQ(db.GetItemDefinition<CountingPrize>("coins"), first);

    // Cleared so that the one error counted below belongs to the null registration alone.
    log.Clear();
    db.RegisterPrize(nullptr);
    EXPECT_EQ(db.prizes.size(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(ItemDatabaseTest, AnAuthoredListWithADuplicateOrAnIconlessItemIsReportedAtLoad) {
    ItemDatabase db;
    // Assigning the list goes around RegisterPrize, so the duplicate gets in and is left for
    // OnLoaded to find. MakePrize sets no icon, which brings the second message.
    db.prizes = {MakePrize<CountingPrize>("coins"), MakePrize<OtherPrize>("coins", "Again")};
    engine::LogCapture log;
    db.OnLoaded();
    EXPECT_TRUE(log.Contains("item [coins] is listed twice"));
    EXPECT_TRUE(log.Contains("has no itemIcon"));
}

}  // namespace
