/*
 * Follows the game's start-up from the Load scene to the first real scene. Start-up wires the
 * sound, saving, popup and transition services, then moves on to the main menu or to a scene named
 * in advance. The static fields of InitialLoader carry the state between scenes: Loaded tells
 * whether start-up has run and OverrideScene where it should go. A scene started directly uses
 * both to make a detour through Load and return, so tests that repeat the journey set these
 * statics themselves.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "framework/audio/SoundManager.h"
#include "framework/popup/PopupManager.h"
#include "framework/saving/SaveGameManager.h"
#include "framework/transition/TransitionManager.h"
#include "game/config/BramblixSettings.h"
#include "game/level/GameManager.h"
#include "game/menus/TestSceneOnEditor.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

using OrvandiLib::Transition::Transition;
using menus_test::MenuTest;

class StartUpTest : public MenuTest {};

TEST_F(StartUpTest, ABootWiresTheServicesAndShowsTheMainMenuWithoutATransition) {
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Load"));
    // Loading the scene does not run start-up yet; the single frame that follows does all of it,
    // including the move to the main menu.
    EXPECT_FALSE(InitialLoader::Loaded);
    Frame();
    EXPECT_EQ(Active(), "MainMenu");
    EXPECT_TRUE(InitialLoader::Loaded);
    EXPECT_TRUE(InitialLoader::OverrideScene.empty());

    auto settings = BramblixSettings::GetDefaultSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->defaultTransition, nullptr);
    // Compares addresses: the installed default must be the very component on the root of the
    // settings' prefab, not a copy.
    EXPECT_EQ(Transition::defaultTransitionPrefab.get(),
              settings->defaultTransition->root()->GetComponent<Transition>());
    ASSERT_TRUE(OrvandiLib::Audio::SoundManager::Instance);
    EXPECT_EQ(OrvandiLib::Audio::SoundManager::Instance->library().get(), settings->sounds.map().get());
    EXPECT_TRUE(std::filesystem::exists(data_ / "save.dat")) << "a first run stores a fresh record";

    // The services came along; the main menu opened without an intro.
    EXPECT_TRUE(OrvandiLib::Saving::SaveGameManager::Instance);
    EXPECT_TRUE(OrvandiLib::Popup::PopupManager::Instance);
    EXPECT_TRUE(OrvandiLib::Transition::TransitionManager::Instance);
    // A few more frames make sure that no transition turns up late either.
    Frames(5);
    EXPECT_TRUE(engine::FindObjectsOfType<Transition>().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(StartUpTest, StartUpGoesToTheOverrideSceneOrStaysWhenThereIsNone) {
    struct Case {
        const char* overrideScene;
        const char* after;
    };
    const Case cases[] = {{"LevelSelect", "LevelSelect"}, {"", "Load"}};
    for (const Case& c : cases) {
        // Both statics would otherwise keep what the previous pass left in them.
        InitialLoader::Loaded = false;
        InitialLoader::OverrideScene = c.overrideScene;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Load"));
        Frames(3);
        EXPECT_EQ(Active(), c.after) << c.overrideScene;
        EXPECT_TRUE(Transition::defaultTransitionPrefab) << "start-up wires the services either way";
        engine::Runtime::Get().Reset();
    }
}

TEST_F(StartUpTest, ASceneStartedDirectlyGoesThroughStartUpAndComesBack) {
    struct Case {
        const char* what;
        bool isLevel;
        int startWorld, startLevel;  // --world/--level, -1 when not given
        int world, level;            // what the scene should announce; -1: the indices stay
    };
    const Case cases[] = {
        {"a menu scene", false, -1, -1, -1, -1},
        {"a level scene", true, -1, -1, 1, 2},
        {"a level scene with --world 3 --level 4", true, 3, 4, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitialLoader::Loaded = false;
        engine::Application::SetStartLevel(c.startWorld, c.startLevel);
        // 7 and 8 differ from the scene's own 1 and 2 and from the 3 and 4 of the command line, so
        // indices that were left alone can be told from ones that were written.
        GameManager::currentWorld = 7;
        GameManager::currentLevel = 8;
        // The scene as the runner would have loaded it: its TestSceneOnEditor wakes with it.
        engine::Runtime::Get().CreateEmptyScene("LevelSelect");
        auto* holder = engine::GameObject::Create("Test");
        // The object stays inactive while its fields are filled, so that the component wakes with
        // these values when it is switched on; on an active object it would wake with its
        // defaults.
        holder->SetActive(false);
        auto* test = holder->AddComponent<TestSceneOnEditor>();
        test->isLevel = c.isLevel;
        test->world = 1;
        test->level = 2;
        holder->SetActive(true);
        // No frame has run since the object was switched on, so these values were set by the
        // waking itself. The detour then takes two frames, one to reach Load and one to come back.
        EXPECT_EQ(InitialLoader::OverrideScene, "LevelSelect");
        EXPECT_EQ(GameManager::currentWorld, c.world < 0 ? 7 : c.world);
        EXPECT_EQ(GameManager::currentLevel, c.level < 0 ? 8 : c.level);
        Frame();
        EXPECT_EQ(Active(), "Load");
        Frame();
        EXPECT_EQ(Active(), "LevelSelect");
        // The empty scene made above has the same name, and this object is what tells the real one
        // from it.
        EXPECT_TRUE(engine::GameObject::Find("Canvas/Back")) << "the real scene came back";
        Frames(3);
        EXPECT_EQ(Active(), "LevelSelect") << "once start-up has run, the scene's own TestSceneOnEditor is inert";
        engine::Runtime::Get().Reset();
    }
}

}  // namespace
