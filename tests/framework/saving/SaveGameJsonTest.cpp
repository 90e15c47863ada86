/*
 * Pins down the JSON form of a save record in both directions. The writing tests compare exact
 * text, so member order, float spelling and nulls are all part of what is fixed. The reading tests
 * parse text with FromJson and mostly judge the result by writing it out again with ToJson. A text
 * that cannot be read must give a null record and a non-empty error message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveGame.h"

using OrvandiLib::Saving::SaveGame;

namespace {

// One world with a single unlocked level, three unset star flags and an empty inventory.
const char* const kFresh =
    R"({"currency":0,"timePlayed":0.0,"levels":[[{"unlocked":true,"finished":false,"ranking":[false,false,false],"bestTime":0.0}]],"inventory":[]})";

TEST(SaveGameJson, TextOfAFreshRecord) {
    SaveGame save;
    // The order of these two checks matters. ToString fills in the missing table and inventory,
    // and ToJson then finds them; called first, ToJson would write nulls, as the next test shows.
    EXPECT_EQ(save.ToString(), kFresh);
    EXPECT_EQ(save.ToJson(), kFresh);
}

TEST(SaveGameJson, ARecordWithoutTableAndInventoryWritesNulls) {
    SaveGame save;
    save.currency = -3;
    EXPECT_EQ(save.ToJson(), R"({"currency":-3,"timePlayed":0.0,"levels":null,"inventory":null})");
    EXPECT_FALSE(save.levels);  // ToJson does not initialise
}

TEST(SaveGameJson, FloatsInShortestFormWithAPointOrExponent) {
    struct Case {
        float value;
        const char* text;
    };
    // The values cover the edges: whole numbers keep a ".0", 16777216 is 2^24, from where a float
    // can no longer hold each integer, and 3.4028235e38 is the largest finite float. JSON has no
    // number for NaN or infinity, so these are written as strings.
    const Case cases[] = {{0.0f, "0.0"}, {1.5f, "1.5"}, {0.1f, "0.1"}, {100.0f, "100.0"}, {3600.25f, "3600.25"},
                          {-2.0f, "-2.0"}, {1e-7f, "1e-07"}, {3.4028235e38f, "3.4028235e+38"},
                          {16777216.0f, "16777216.0"}, {NAN, "\"NaN\""}, {-INFINITY, "\"-Infinity\""}};
    for (const Case& c : cases) {
        SaveGame save;
        save.timePlayed = c.value;
        std::string expected = std::string(R"({"currency":0,"timePlayed":)") + c.text + R"(,"levels":null,"inventory":null})";
        EXPECT_EQ(save.ToJson(), expected);
        auto back = SaveGame::FromJson(save.ToJson());
        ASSERT_TRUE(back) << c.text;
        // NaN is unequal to itself, so a plain comparison would fail even after a correct round
        // trip.
        if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(back->timePlayed));
        else EXPECT_EQ(back->timePlayed, c.value) << c.text;
    }
}

TEST(SaveGameJson, TextReadsBackToTheSameRecord) {
    SaveGame save;
    auto level = std::make_shared<SaveGame::LevelData>();
    level->finished = true;
    // Two flags instead of the default three show that the length of the list is kept as well.
    level->ranking = std::vector<bool>{true, false};
    level->bestTime = 12.75f;
    save.SetLevelData(1, 2, level);
    // The id holds non-ASCII letters, quotes and a newline, so the text only reads back if
    // escaping and unescaping match.
    save.AddItemToInventory("maçã \"x\"\n", 3);
    save.inventory->Add({std::nullopt, 1});
    save.AddToDefaultCurrency(99);
    std::string text = save.ToJson();
    auto back = SaveGame::FromJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson(), text);
    EXPECT_EQ(back->StoredClassName(), SaveGame::kClassName);
}

TEST(SaveGameJson, ReadingIsTolerant) {
    struct Case {
        const char* text;
        const char* written;  // ToJson of the result
    };
    // Unknown keys are skipped, members may come in any order and missing ones take their
    // defaults. For a level, a missing ranking becomes three false flags, but an explicit null
    // stays null. A whole number written as 7.0 is accepted for an integer member.
    const Case cases[] = {
        {R"({"currency":5,"extra":1})", R"({"currency":5,"timePlayed":0.0,"levels":null,"inventory":null})"},
        {R"({"inventory":[{"amount":2,"itemId":"k","x":0}],"timePlayed":2,"currency":1})",
         R"({"currency":1,"timePlayed":2.0,"levels":null,"inventory":[{"itemId":"k","amount":2}]})"},
        {R"({"levels":[[{"finished":true}],[],[{"ranking":[true],"unlocked":true},{"ranking":null}]]})",
         R"({"currency":0,"timePlayed":0.0,"levels":[[{"unlocked":false,"finished":true,"ranking":[false,false,false],"bestTime":0.0}],[],)"
         R"([{"unlocked":true,"finished":false,"ranking":[true],"bestTime":0.0},{"unlocked":false,"finished":false,"ranking":null,"bestTime":0.0}]],"inventory":null})"},
        {R"({"inventory":[{"itemId":null}]})", R"({"currency":0,"timePlayed":0.0,"levels":null,"inventory":[{"itemId":null,"amount":0}]})"},
        {"  {\"currency\" : 7.0 }  ", R"({"currency":7,"timePlayed":0.0,"levels":null,"inventory":null})"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto save = SaveGame::FromJson(c.text, &error);
        ASSERT_TRUE(save) << c.text << ": " << error;
        EXPECT_EQ(save->ToJson(), c.written) << c.text;
    }
}

TEST(SaveGameJson, AReadRecordWithoutTableGetsOneAtItsFirstLevelOperation) {
    auto save = SaveGame::FromJson(R"({"currency":5})");
    ASSERT_TRUE(save);
    // The parsed record has no table, so this call has to create one before it can return the
    // first level.
    EXPECT_TRUE(save->GetLevelData(0, 0)->unlocked);
    EXPECT_EQ(save->levels->GetWorldCount(), 1);
    EXPECT_EQ(save->GetLevelData(0, 0)->ranking, std::vector<bool>(3, false));
}

TEST(SaveGameJson, TextThatIsNotARecordFails) {
    // 1.5 is refused because currency must be whole, and 4294967296 is 2^32, beyond a 32-bit
    // integer. Null is refused for currency and for an inventory entry, although an itemId or a
    // ranking may be null.
    for (const char* text : {"null", "[]", "5", "\"x\"", "", "{", R"({"currency":"5"})", R"({"currency":1.5})",
                             R"({"currency":null})", R"({"currency":4294967296})", R"({"levels":{}})",
                             R"({"levels":[[5]]})", R"({"levels":[[{"unlocked":1}]]})", R"({"inventory":[null]})",
                             R"({"inventory":[{"itemId":3}]})", R"({"timePlayed":"soon"})"}) {
        std::string error;
        EXPECT_EQ(SaveGame::FromJson(text, &error), nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
