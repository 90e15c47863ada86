/*
 * Runs the level select screen as two modes held in levelSelected_. Start builds one carousel
 * entry per catalog world, collects the entries and enters world selection; a tap on a cover moves
 * to level selection, and BackClick returns. The two Set methods switch the carousel, the arrows
 * and the entries at once, while Update keeps the title and background in step with the flag and
 * the current page.
 */
#include "game/menus/LevelSelectManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/audio/SoundManager.h"
#include "framework/popup/PopupManager.h"
#include "framework/transition/Transition.h"
#include "framework/ui/HorizontalCaroussel.h"
#include "game/config/BramblixOSTController.h"
#include "game/config/BramblixSettings.h"
#include "game/menus/WorldItemUI.h"

namespace {

using Worlds = std::vector<std::shared_ptr<OrvandiLib::Levels::WorldSO>>;

// Returns a reference, so the fallback must be a static list that outlives the call. Otherwise the
// reference points into the settings, which settings_ keeps alive for this screen.
const Worlds& WorldsOf(const std::shared_ptr<BramblixSettings>& settings) {
    static const Worlds none;
    return settings && settings->worldCollection ? settings->worldCollection->worlds : none;
}

}  // namespace

void LevelSelectManager::Reflect(engine::TypeBuilder<LevelSelectManager>& t) {
    t.Field("worldCaroussel", &LevelSelectManager::worldCaroussel)
        .Field("settingsPopup", &LevelSelectManager::settingsPopup)
        .Field("sceneBackground", &LevelSelectManager::sceneBackground)
        .Field("defaultBG", &LevelSelectManager::defaultBG)
        .Field("titleText", &LevelSelectManager::titleText)
        .Field("arrowsObject", &LevelSelectManager::arrowsObject)
        .Method("SetWorldSelection", &LevelSelectManager::SetWorldSelection)
        .Method("SetLevelSelection", &LevelSelectManager::SetLevelSelection)
        .Method("BackClick", &LevelSelectManager::BackClick)
        .Method("SettingsClick", &LevelSelectManager::SettingsClick);
}

void LevelSelectManager::Start() {
    settings_ = BramblixSettings::GetDefaultSettings();
    if (BramblixOSTController* music = BramblixOSTController::Instance.get()) music->StartMainMenuMusic();
    const Worlds& worlds = WorldsOf(settings_);
    if (worlds.empty()) engine::Log::Warning("The world catalog lists no worlds; the level select shows none");
    // Gaps in the catalog are logged by index but do not stop the screen.
    for (size_t i = 0; i < worlds.size(); ++i) {
        const auto& w = worlds[i];
        if (!w) {
            engine::Log::Warning("The world catalog's entry " + std::to_string(i) + " is empty");
        } else {
            const std::string world = "World \"" + w->worldName + "\" (world " + std::to_string(i) + ")";
            if (!w->worldCover) engine::Log::Warning(world + " has no cover sprite; its entry shows a blank card");
            if (!w->worldBackground) {
                engine::Log::Warning(world + " has no background sprite; its levels show the default background");
            }
        }
    }
    if (OrvandiLib::UI::HorizontalCaroussel* carousel = worldCaroussel.get()) {
        // An empty catalog entry still takes its place, with no cover, so a carousel index and a
        // catalog index mean the same world. Update relies on that.
        carousel->Construct(static_cast<int>(worlds.size()), [this, &worlds](int i, engine::GameObject* section) {
            auto* item = section->GetComponent<WorldItemUI>();
            if (!item) return;
            item->worldIndex = i;
            const auto& w = worlds[static_cast<size_t>(i)];
            item->SetUI(w ? w->worldCover : nullptr, [this] { SetLevelSelection(); });
        });
    } else {
        engine::Log::Warning("LevelSelectManager on \"" + gameObject()->path() +
                             "\": worldCaroussel is not set; no world can be picked");
    }
    // Must follow Construct, so that the entries it creates are found, and come before
    // SetWorldSelection, which goes through this list.
    allUis_.clear();
    for (WorldItemUI* ui : engine::FindObjectsOfType<WorldItemUI>()) allUis_.emplace_back(ui);
    SetWorldSelection();
}

void LevelSelectManager::SetWorldSelection() {
    levelSelected_ = false;
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    if (auto* carousel = worldCaroussel.get()) carousel->snapToContent = false;
    if (engine::GameObject* arrows = arrowsObject.get()) arrows->SetActive(false);
    // An entry that no longer exists leaves an empty reference, which is skipped.
    for (auto& ui : allUis_) {
        if (ui) ui->SwapToCover();
    }
}

// Snapping is on here so the strip rests on one world at a time, the one Update names in the
// title.
void LevelSelectManager::SetLevelSelection() {
    levelSelected_ = true;
    if (auto* carousel = worldCaroussel.get()) carousel->snapToContent = true;
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    if (engine::GameObject* arrows = arrowsObject.get()) arrows->SetActive(true);
    for (auto& ui : allUis_) {
        if (ui) ui->SwapToGrid();
    }
}

// Goes back one level at a time: from the level grids to the covers, and from the covers to the
// main menu.
void LevelSelectManager::BackClick() {
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    if (levelSelected_) SetWorldSelection();
    else OrvandiLib::Transition::Transition::Goto("MainMenu", nullptr);
}

void LevelSelectManager::SettingsClick() {
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    // Without a popup manager in the scene, the click just makes its sound.
    if (auto* popups = OrvandiLib::Popup::PopupManager::Instance.get()) {
        popups->OpenPopup(settingsPopup, 50, [](PopupWindow*) {});
    }
}

void LevelSelectManager::Update() {
    engine::Image* background = sceneBackground.get();
    engine::Text* title = titleText.get();
    const Worlds& worlds = WorldsOf(settings_);
    // Read anew each frame, so the title follows the page without an event from the carousel. With
    // no carousel, world 0 is assumed.
    const int i = worldCaroussel ? worldCaroussel->GetSelectedValue() : 0;
    // The index is checked against the catalog before use. If it is out of range or its entry is
    // empty during level selection, neither branch below runs and the last title and background
    // stay.
    const auto* world = levelSelected_ && i >= 0 && i < static_cast<int>(worlds.size())
                            ? worlds[static_cast<size_t>(i)].get()
                            : nullptr;
    if (world) {
        // A world without its own background gets the default, so the previous page's picture does
        // not linger.
        if (background) background->SetSprite(world->worldBackground ? world->worldBackground : defaultBG);
        if (title) title->SetText(world->worldName);
    } else if (!levelSelected_) {
        if (background) background->SetSprite(defaultBG);
        if (title) title->SetText("WORLD SELECT");
    }
}
