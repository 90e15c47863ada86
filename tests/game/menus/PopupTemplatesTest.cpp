/*
 * Opens each popup of the game by its address and checks that its buttons and sliders are bound to
 * methods that exist. Bindings are stored as method names, so a renamed method would otherwise go
 * unnoticed until a player pressed the control. After one boot, each case opens a popup, inspects
 * it and closes it before the next begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "framework/popup/PopupManager.h"
#include "game/menus/MessagePopup.h"
#include "game/menus/SettingsPopup.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

using OrvandiLib::Popup::PopupManager;
using menus_test::MenuTest;

class PopupTemplatesTest : public MenuTest {};

// Every bound call must reach a method its target has.
void ExpectCallsResolve(const engine::EditorEvent& event, const std::string& where) {
    EXPECT_FALSE(event.calls.empty()) << where << " is bound to nothing";
    for (const auto& call : event.calls) {
        // Stops checking this event, since the lines below use the target; the calling test
        // carries on with the next control.
        ASSERT_TRUE(call.target) << where;
        const engine::TypeInfo* type = call.target->type();
        ASSERT_NE(type, nullptr) << where;
        EXPECT_NE(type->FindMethod(call.method), nullptr) << where << ": " << type->name << " has no " << call.method;
    }
}

TEST_F(PopupTemplatesTest, EveryPopupOfTheGameOpensWithItsControlsWired) {
    struct Case {
        const char* address;
        bool (*isExpectedKind)(PopupWindow*);
    };
    // Settings and Pause are two templates that share one popup class, so both are checked against
    // the same type.
    const Case cases[] = {
        {"Popups/Settings", [](PopupWindow* w) { return dynamic_cast<SettingsPopup*>(w) != nullptr; }},
        {"Popups/Pause", [](PopupWindow* w) { return dynamic_cast<SettingsPopup*>(w) != nullptr; }},
        {"Popups/Message", [](PopupWindow* w) { return dynamic_cast<MessagePopup*>(w) != nullptr; }},
    };
    Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Starts before the popup is requested, so errors and warnings from loading it count as
        // well.
        engine::LogCapture log;
        PopupWindow* opened = nullptr;
        PopupManager::Instance->OpenPopup({c.address}, 50, [&](PopupWindow* w) { opened = w; });
        // The callback may come some frames after the request, so this waits up to 30 frames for
        // it.
        for (int i = 0; i < 30 && !opened; ++i) Frame();
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(c.isExpectedKind(opened));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
        auto buttons = opened->gameObject()->GetComponentsInChildren<engine::Button>();
        EXPECT_FALSE(buttons.empty());
        for (auto* b : buttons) ExpectCallsResolve(b->onClick, b->gameObject()->path());
        for (auto* s : opened->gameObject()->GetComponentsInChildren<engine::Slider>()) {
            ExpectCallsResolve(s->onValueChanged.persistent, s->gameObject()->path());
        }
        engine::Ref<PopupWindow> ref(opened);
        // Gives the popup time to finish opening before it is closed, and then 30 frames for it to
        // go, so the next case starts without it.
        Frames(20);
        opened->ClosePopup();
        Frames(30);
        EXPECT_FALSE(ref) << "the close animation ends the popup";
    }
}

}  // namespace
