#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "framework/popup/PopupManager.h"
#include "game/level/EndgamePopup.h"
#include "game/level/GameManager.h"
#include "game/level/HUDController.h"
#include "game/menus/MenuFixture.h"
#include "game/menus/SettingsPopup.h"

namespace {

using OrvandiLib::Popup::PopupManager;

// Every scene of the game that shows the heads-up display, started after start-up as the game does: the
// pause popup and the level complete popup must both be drawn above the display. The order is the UI
// pass's own list of canvas batches (camera canvases by sorting layer and order, overlays last), which is
// the order the renderer draws them in.
class HudUnderPopupsTest : public menus_test::MenuTest {
protected:
    static std::vector<std::string> Scenes() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(std::string(BRAMBLIX_SOURCE_DIR) + "/content/scenes")) {
            std::string file = e.path().filename().string();
            const std::string suffix = ".scene.json";
            if (file.size() > suffix.size() && file.ends_with(suffix)) names.push_back(file.substr(0, file.size() - suffix.size()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool Within(const engine::GameObject* object, const engine::GameObject* root) {
        for (const engine::Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
            if (t->gameObject() == root) return true;
        }
        return false;
    }
    // Positions in the draw list (bottom first) of the batches whose canvas lies inside root.
    static std::vector<int> BatchesOf(const engine::GameObject* root) {
        engine::UiSystem::Get().UpdateLayout();
        std::vector<int> at;
        const auto& batches = engine::UiSystem::Get().batches();
        for (size_t i = 0; i < batches.size(); ++i) {
            const engine::Canvas* c = batches[i].canvas.get();
            if (c && !batches[i].graphics.empty() && Within(c->gameObject(), root)) at.push_back(static_cast<int>(i));
        }
        return at;
    }
    template <class T>
    static T* WaitForPopup() {
        for (int i = 0; i < 120; ++i) {
            if (auto* p = dynamic_cast<T*>(PopupManager::Instance->LoadedPopup.get())) return p;
            Frame();
        }
        return nullptr;
    }
    // The display's drawing lies entirely below the popup's canvas.
    static void ExpectAbove(const engine::GameObject* hud, const PopupWindow* popup, const char* what) {
        ASSERT_NE(popup, nullptr) << what << " did not open";
        engine::Canvas* popupCanvas = popup->gameObject()->GetComponentInParent<engine::Canvas>();
        ASSERT_NE(popupCanvas, nullptr) << what;
        const std::vector<int> hudAt = BatchesOf(hud);
        const std::vector<int> popupAt = BatchesOf(popupCanvas->rootCanvas()->gameObject());
        ASSERT_FALSE(hudAt.empty()) << "the display draws nothing";
        ASSERT_FALSE(popupAt.empty()) << what << " draws nothing";
        EXPECT_LT(*std::max_element(hudAt.begin(), hudAt.end()), *std::min_element(popupAt.begin(), popupAt.end()))
            << "the display is drawn over " << what;
    }
};

TEST_F(HudUnderPopupsTest, PopupsOfEveryLevelSceneAreDrawnAboveTheDisplay) {
    Boot();
    int scenesWithHud = 0;
    for (const std::string& scene : Scenes()) {
        SCOPED_TRACE(scene);
        for (const bool endgame : {false, true}) {
            ASSERT_TRUE(engine::SceneManager::LoadSceneNow(scene));
            Frames(2);
            auto* hud = engine::FindObjectOfType<HUDController>();
            if (!hud) {
                Frames(30);
                break;
            }
            GameManager* level = GameManager::Instance.get();
            ASSERT_NE(level, nullptr) << "a scene with the display has no level controller";
            if (endgame) {
                // A scene without a level complete popup has nothing to draw above the display here
                // (that it has none is the level's own start-up report).
                if (level->endgamePopup.address.empty()) break;
                level->OpenEndgamePopup(1);
                ExpectAbove(hud->gameObject(), WaitForPopup<EndgamePopup>(), "the level complete popup");
            } else {
                ++scenesWithHud;
                level->PauseClick();
                ExpectAbove(hud->gameObject(), WaitForPopup<SettingsPopup>(), "the pause popup");
            }
            // Whatever else the level asked to open finishes opening before its scene goes away.
            Frames(30);
        }
    }
    EXPECT_GE(scenesWithHud, 6) << "both levels, the three minigames and the props test scene show the display";
}

}  // namespace
