/*
 * Tests the message popup alone in an empty scene, without booting the menus. Each test spawns the
 * template, gives it texts and actions through SetMessage, and reads the labels or records the
 * order in which callbacks run. Sounds are observed through the log, which the bare sound manager
 * from SetUp makes possible.
 */
#include "game/menus/MessagePopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "framework/audio/SoundManager.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

using menus_test::MenuTest;

class MessagePopupTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        engine::Runtime::Get().CreateEmptyScene("Test");
        // No sounds registered: every requested effect shows as a warning naming it.
        engine::GameObject::Create("SoundManager")->AddComponent<OrvandiLib::Audio::SoundManager>();
    }
};

TEST_F(MessagePopupTest, SetMessageFillsTheLabels) {
    auto* popup = Spawn<MessagePopup>("prefabs/popups/MessagePopup.prefab.json");
    ASSERT_NE(popup, nullptr);
    popup->SetMessage("Você caiu!", "Tentar de novo", {}, {});
    EXPECT_EQ(popup->titleText->text(), "Você caiu!");
    EXPECT_EQ(popup->buttonText->text(), "Tentar de novo");
}

TEST_F(MessagePopupTest, EachButtonClosesThenRunsItsOwnAction) {
    struct Case {
        const char* button;
        void (MessagePopup::*click)();
        bool withActions;
        std::vector<std::string> expected;
        bool sound;
    };
    // The closing comes first in each expected list, so an action runs when the popup is already
    // closed. Empty actions must be accepted too.
    const Case cases[] = {
        {"main", &MessagePopup::ButtonClicked, true, {"closed", "main"}, true},
        {"secondary", &MessagePopup::SecondaryButtonClick, true, {"closed", "secondary"}, false},
        {"main without action", &MessagePopup::ButtonClicked, false, {"closed"}, true},
        {"secondary without action", &MessagePopup::SecondaryButtonClick, false, {"closed"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* popup = Spawn<MessagePopup>("prefabs/popups/MessagePopup.prefab.json");
        ASSERT_NE(popup, nullptr);
        Frame();
        popup->OpenPopup();
        std::vector<std::string> happened;
        // The callbacks hold the list by reference, so the popup is destroyed at the end of the
        // loop body, before the list goes out of scope.
        popup->OnClose.Add([&](PopupWindow*, const PopupWindow::EventArgs&) { happened.push_back("closed"); });
        if (c.withActions) {
            popup->SetMessage("t", "b", [&] { happened.push_back("main"); }, [&] { happened.push_back("secondary"); });
        } else {
            popup->SetMessage("t", "b", {}, {});
        }
        // Capturing starts after the popup has opened, so a sound found in the log comes from the
        // click.
        engine::LogCapture log;
        (popup->*c.click)();
        EXPECT_EQ(happened, c.expected);
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_EQ(log.Contains("button press"), c.sound);
        engine::Destroy(popup->gameObject());
        // A frame lets the destruction finish before the next case spawns its copy.
        Frame();
    }
}

}  // namespace
