/*
 * Exercises the component that holds the save record for the running game. The first instance
 * registers itself as the global one, outlives scene changes and keeps handing out the same
 * record, while a later instance is removed along with its game object. Loading and saving through
 * it must reach the same file that SaveSystem reads directly.
 */
#include "framework/saving/SaveGameManager.h"

#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"
#include "framework/saving/SaveRecordFixture.h"

using OrvandiLib::Saving::SaveGameManager;
using saving_test::TestRecord;

namespace {

class SaveGameManagerTest : public saving_test::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        // The runtime is global, so objects and scenes left by an earlier test have to go before
        // this one starts with a scene of its own.
        engine::Runtime::Get().Reset();
        engine::Runtime::Get().CreateEmptyScene("Load");
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        SaveDirTest::TearDown();
    }
};

TEST_F(SaveGameManagerTest, TheFirstServiceWinsAndSurvivesSceneLoads) {
    auto* first = engine::GameObject::Create("Services")->AddComponent<SaveGameManager>();
    ASSERT_EQ(SaveGameManager::Instance.get(), first);
    auto* record = SaveGameManager::Instance->GetSaveGame<TestRecord>();
    ASSERT_NE(record, nullptr);
    record->AddToDefaultCurrency(7);

    engine::Runtime::Get().CreateEmptyScene("LevelSelect");
    engine::GameObject* later = engine::GameObject::Create("LaterServices");
    later->AddComponent<SaveGameManager>();
    // The removal of the second service is only looked at after a full frame has run.
    engine::Runtime::Get().RunFrame(1.0f / 60);

    EXPECT_EQ(engine::GameObject::Find("LaterServices"), nullptr);
    ASSERT_EQ(SaveGameManager::Instance.get(), first);
    EXPECT_EQ(first->gameObject()->scene(), engine::Runtime::Get().dontDestroyOnLoadScene());
    // The same address, not just equal content: game code may hold on to the record pointer across
    // scene loads.
    EXPECT_EQ(SaveGameManager::Instance->GetSaveGame<TestRecord>(), record);
    EXPECT_EQ(record->currency, 7);
}

TEST_F(SaveGameManagerTest, LoadsOnceAndSavesThroughTheService) {
    auto* manager = engine::GameObject::Create("Services")->AddComponent<SaveGameManager>();
    TestRecord* loaded = nullptr;
    manager->LoadGame<TestRecord>([&](TestRecord* r) { loaded = r; });
    // The callback has already run when LoadGame returns, so the pointer can be checked at once.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(manager->GetSaveGame<TestRecord>(), loaded);
    // This is the live entry of the record, so the change needs no SetLevelData before saving.
    loaded->GetLevelData(0, 0)->finished = true;
    bool saved = false;
    manager->SaveGame([&] { saved = true; });
    EXPECT_TRUE(saved);

    std::unique_ptr<OrvandiLib::Saving::SaveGame> stored;
    // Loads a second record from disk, which shows that the change reached the file and not only
    // memory.
    ASSERT_TRUE(OrvandiLib::Saving::SaveSystem::LoadGame<TestRecord>(stored));
    EXPECT_TRUE(stored->GetLevelData(0, 0)->finished);
}

}  // namespace
