/*
 * Builds the numbered level buttons of one world from the catalog and the save, and switches the
 * entry between cover and grid. Start checks the world index and the prefab, then makes a button
 * for each listed level; a button's listener writes the chosen indices to GameManager and starts
 * the transition to that level's scene. The cover works apart from this: SetUI supplies its
 * picture and click action, and ButtonClick runs that action.
 */
#include "game/menus/WorldItemUI.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/audio/SoundManager.h"
#include "framework/saving/SaveGameManager.h"
#include "framework/transition/Transition.h"
#include "game/config/BramblixSave.h"
#include "game/config/BramblixSettings.h"
#include "game/level/GameManager.h"

namespace {

// The first label on the button that is switched on, counting its own switches and those between it and
// the button; the grid may still be hidden, so activity in the whole hierarchy says nothing yet.
engine::Text* FirstActiveLabel(engine::GameObject* button) {
    // Inactive objects are asked for as well, because the grid may be hidden while its buttons are
    // being built.
    for (engine::Text* text : button->GetComponentsInChildren<engine::Text>(true)) {
        bool on = text->enabled();
        // Climbs from the label up to and including the button, and stops early at the first
        // object that is switched off. A label that is on but sits under a switched-off child of
        // the button is therefore passed over.
        for (engine::GameObject* g = text->gameObject(); on && g && g != button->parent(); g = g->parent()) {
            on = g->activeSelf();
        }
        if (on) return text;
    }
    return nullptr;
}

}  // namespace

void WorldItemUI::Reflect(engine::TypeBuilder<WorldItemUI>& t) {
    t.Field("worldCover", &WorldItemUI::worldCover)
        .Field("itemLevelPrefab", &WorldItemUI::itemLevelPrefab)
        .Field("gridParent", &WorldItemUI::gridParent)
        .Field("worldIndex", &WorldItemUI::worldIndex)
        .Method("SwapToGrid", &WorldItemUI::SwapToGrid)
        .Method("SwapToCover", &WorldItemUI::SwapToCover)
        .Method("ButtonClick", &WorldItemUI::ButtonClick);
}

void WorldItemUI::SetUI(const std::shared_ptr<engine::Sprite>& worldSprite, std::function<void()> onClick) {
    // Stored even when there is no picture, so the entry still answers clicks.
    onClick_ = std::move(onClick);
    // Without a picture the entry keeps the template's blank card rather than a white box.
    if (engine::Image* cover = worldCover.get(); cover && worldSprite) cover->SetSprite(worldSprite);
}

void WorldItemUI::SwapToGrid() {
    // Only the cover's Image is disabled and its object stays active, while the grid is switched
    // as a whole object.
    if (engine::Image* cover = worldCover.get()) cover->SetEnabled(false);
    if (engine::GameObject* grid = gridParent.get()) grid->SetActive(true);
}

void WorldItemUI::SwapToCover() {
    if (engine::Image* cover = worldCover.get()) cover->SetEnabled(true);
    if (engine::GameObject* grid = gridParent.get()) grid->SetActive(false);
}

void WorldItemUI::ButtonClick() {
    // Until SetUI has supplied an action, a click does nothing.
    if (onClick_) onClick_();
}

void WorldItemUI::Start() {
    auto settings = BramblixSettings::GetDefaultSettings();
    const auto* catalog = settings ? settings->worldCollection.get() : nullptr;
    // The range is tested before the entry is read, so the lookup stays inside the list: with 3
    // worlds, 0 to 2 go on to the null test, while -1 and 3 stop here.
    if (!catalog || worldIndex < 0 || worldIndex >= static_cast<int>(catalog->worlds.size()) ||
        !catalog->worlds[static_cast<size_t>(worldIndex)]) {
        engine::Log::Warning("WorldItemUI on \"" + gameObject()->path() + "\": world " + std::to_string(worldIndex) +
                             " is not in the world catalog; its level grid stays empty");
        return;
    }
    const auto world = catalog->worlds[static_cast<size_t>(worldIndex)];
    engine::GameObject* grid = gridParent.get();
    if (!grid || !itemLevelPrefab || !itemLevelPrefab->root()) {
        engine::Log::Warning("WorldItemUI on \"" + gameObject()->path() +
                             "\": gridParent or itemLevelPrefab is not set; world \"" + world->worldName +
                             "\" shows no level buttons");
        return;
    }
    // Start carries on after this warning: the loop then runs zero times and the trace reports an
    // empty list.
    if (world->levels.empty()) {
        engine::Log::Warning("World \"" + world->worldName + "\" (world " + std::to_string(worldIndex) +
                             ") lists no levels; its grid is empty");
    }
    // Without a save, open is false for every level below, so the buttons are still made but
    // cannot be pressed.
    auto* save = OrvandiLib::Saving::SaveGameManager::Instance
                     ? OrvandiLib::Saving::SaveGameManager::Instance->GetSaveGame<BramblixSave>()
                     : nullptr;
    nlohmann::json unlocked = nlohmann::json::array();
    // A local copy for the listeners, which capture world, level and scene by value and so do not
    // depend on this object or on the loop variable.
    const int world_ = worldIndex;
    for (int level = 0; level < static_cast<int>(world->levels.size()); ++level) {
        const bool open = save && save->GetLevelData(world_, level)->unlocked;
        engine::GameObject* item = engine::Instantiate(itemLevelPrefab->root(), grid->transform());
        if (!item) continue;
        // Labels count from 1 and indices from 0, so level 0 is shown as "1".
        if (engine::Text* label = FirstActiveLabel(item)) label->SetText(std::to_string(level + 1));
        auto* button = item->GetComponent<engine::Button>();
        // The button may sit on the prefab's root or deeper, and the root is tried first.
        if (!button) button = item->GetComponentInChildren<engine::Button>(true);
        const std::string scene = world->levels[static_cast<size_t>(level)];
        // An unlocked level still needs an existing scene, otherwise its button would start a
        // transition to nowhere.
        const bool playable = engine::SceneManager::SceneExists(scene);
        if (!playable) {
            engine::Log::Warning("World \"" + world->worldName + "\", level " + std::to_string(level + 1) +
                                 ": the scene \"" + scene + "\" does not exist; its button stays locked");
        }
        if (button) {
            button->SetInteractable(open && playable);
            button->onClick.AddListener([world_, level, scene] {
                OrvandiLib::Audio::SoundManager::PlaySFX("button press");
                // Both indices are set before the transition starts, so they are in place by the
                // time the level's scene loads.
                GameManager::currentLevel = level;
                GameManager::currentWorld = world_;
                OrvandiLib::Transition::Transition::Goto(scene, nullptr);
            });
        }
        unlocked.push_back(open && playable);
    }
    // The list has one flag for each item made, in level order: two open levels followed by a
    // locked one give true, true, false.
    engine::Trace::Write("level_grid", {{"world", worldIndex}, {"unlocked", unlocked}});
}
