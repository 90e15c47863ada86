/*
 * Checks a popup window on its own, with no manager: which links it passes to the system, and how
 * opening and closing raise its events. The fixture resets the runtime, registers the popup types
 * and makes an empty scene, then replaces the system launcher with a recorder, so a link that
 * passes the filter lands in launched_. A refused link shows as an empty launched_ together with a
 * logged message.
 */
#include "framework/popup/PopupWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "framework/popup/PopupTypes.h"
#include "framework/popup/UrlOpener.h"

namespace {

using OrvandiLib::Popup::UrlOpener;

class PopupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        OrvandiLib::RegisterPopupTypes();
        engine::Runtime::Get().CreateEmptyScene("Test");
        UrlOpener::SetLauncherForTests([this](const std::string& link) {
            launched_.push_back(link);
            return true;
        });
    }
    void TearDown() override {
        // The launcher's lambda holds this fixture's address, so it is taken out before the
        // fixture is destroyed.
        UrlOpener::SetLauncherForTests(nullptr);
        engine::Runtime::Get().Reset();
    }
    std::vector<std::string> launched_;
};

TEST_F(PopupWindowTest, OnlyWebLinksAreHandedToTheSystem) {
    struct Case {
        const char* link;
        bool opened;
    };
    // The scheme is matched without regard to case and must start the link, a host must follow it,
    // and a space or line break refuses the whole link.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"steam://run/1", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"-https://example.com", false},
        {"", false},
    };
    auto* window = engine::GameObject::Create("Popup")->AddComponent<PopupWindow>();
    for (const Case& c : cases) {
        launched_.clear();
        engine::LogCapture log;
        window->OpenExternalLink(c.link);
        EXPECT_EQ(launched_.size(), c.opened ? 1u : 0u) << c.link;
        if (c.opened) {
            EXPECT_EQ(launched_.at(0), c.link);
            EXPECT_TRUE(log.Lines().empty()) << c.link;
        } else {
            EXPECT_TRUE(log.Contains("only http and https links are opened")) << c.link;
        }
    }
}

TEST_F(PopupWindowTest, OpenAndCloseRaiseTheirEventsWithTheWindowAsSender) {
    auto* window = engine::GameObject::Create("Popup")->AddComponent<PopupWindow>();
    EXPECT_TRUE(window->InScene());
    EXPECT_FALSE(window->IsOpen());
    std::vector<std::string> seen;
    int openToken = window->OnOpen.Add([&](PopupWindow* sender, const PopupWindow::EventArgs&) {
        EXPECT_EQ(sender, window);
        seen.push_back("open");
    });
    window->OnClose.Add([&](PopupWindow* sender, const PopupWindow::EventArgs&) {
        EXPECT_EQ(sender, window);
        // The handlers run before the window turns to closed, so a handler still sees IsOpen() as
        // true.
        seen.push_back(sender->IsOpen() ? "close while open" : "close");
    });
    window->OpenPopup();
    EXPECT_TRUE(window->IsOpen());
    window->ClosePopup();
    EXPECT_FALSE(window->IsOpen());
    window->OnOpen.Remove(openToken);
    window->OpenPopup();
    // The second opening adds no entry, because the open handler was removed by its token.
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "close while open"}));
    // Without the close animation's event the window stays in the scene.
    EXPECT_TRUE(window->InScene());
    window->OnEndClose();
    EXPECT_FALSE(window->InScene());
}

}  // namespace
