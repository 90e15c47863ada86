/*
 * Checks where the main menu's two main buttons lead: settings to a popup over the menu, play to
 * the level select behind a transition. Both results arrive over several frames, so each test
 * clicks and then runs frames until, or while, it watches for the result.
 */
#include "game/menus/MainMenuManager.h"

#include <gtest/gtest.h>

#include "framework/popup/PopupManager.h"
#include "game/menus/SettingsPopup.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

using OrvandiLib::Popup::PopupManager;
using menus_test::MenuTest;

class MainMenuTest : public MenuTest {};

TEST_F(MainMenuTest, SettingsOpenAtLayerFiftyAndClosingLeavesTheMenuAsItWas) {
    Boot();
    auto* menu = engine::FindObjectOfType<MainMenuManager>();
    ASSERT_NE(menu, nullptr);
    menu->SettingsClicked();
    SettingsPopup* settings = nullptr;
    // Polls for up to 30 frames, half a second of game time. The cast gives null while no popup is
    // loaded or another kind is.
    for (int i = 0; i < 30 && !settings; ++i) {
        Frame();
        settings = dynamic_cast<SettingsPopup*>(PopupManager::Instance->LoadedPopup.get());
    }
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsOpen());
    EXPECT_EQ(settings->gameObject()->parent(), PopupManager::Instance->CanvasOf(50));

    // The reference turns false once the popup is destroyed, which a raw pointer could not show.
    engine::Ref<SettingsPopup> ref(settings);
    Frames(20);
    settings->CloseWithSound();
    Frames(30);
    EXPECT_FALSE(ref);
    EXPECT_EQ(PopupManager::Instance->CanvasOf(50), nullptr);
    EXPECT_EQ(Active(), "MainMenu");
    EXPECT_TRUE(engine::FindObjectsOfType<OrvandiLib::Transition::Transition>().empty());
}

TEST_F(MainMenuTest, PlayGoesToTheLevelSelectThroughATransition) {
    Boot();
    engine::FindObjectOfType<MainMenuManager>()->PlayClicked();
    ASSERT_TRUE(OrvandiLib::Transition::Transition::ST) << "the cover comes up over the menu";
    Frame();
    EXPECT_EQ(Active(), "MainMenu");
    bool sawIntro = false;
    // Runs the full 90 frames, 1.5 seconds, without stopping early, so the transition also has
    // time to end after the scene change.
    for (int i = 0; i < 90; ++i) {
        Frame();
        if (Active() == "LevelSelect" && OrvandiLib::Transition::Transition::ST) sawIntro = true;
    }
    EXPECT_EQ(Active(), "LevelSelect");
    EXPECT_TRUE(sawIntro);
    EXPECT_FALSE(OrvandiLib::Transition::Transition::ST) << "the intro removed itself";
}

}  // namespace
