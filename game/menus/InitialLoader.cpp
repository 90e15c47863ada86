#include "game/menus/InitialLoader.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "framework/audio/SoundManager.h"
#include "framework/saving/SaveGameManager.h"
#include "framework/transition/Transition.h"
#include "game/config/BramblixSave.h"
#include "game/config/BramblixSettings.h"

void InitialLoader::Reflect(engine::TypeBuilder<InitialLoader>&) {}

void InitialLoader::Start() {
    Loaded = true;
    if (!OverrideScene.empty()) {
        // Takes effect after this frame: the steps below still run here, before the next scene starts.
        engine::SceneManager::LoadScene(OverrideScene);
        OverrideScene.clear();
    }

    std::shared_ptr<BramblixSettings> settings = BramblixSettings::GetDefaultSettings();
    if (!settings) {
        engine::Log::Error("Start-up: the settings asset BramblixSettings could not be loaded");
    } else {
        OrvandiLib::Transition::Transition::defaultTransitionPrefab =
            OrvandiLib::Transition::Transition::FromTemplate(settings->defaultTransition);
    }

    // The start-up scene must carry the services; say so plainly rather than stop the game.
    if (OrvandiLib::Audio::SoundManager* sound = OrvandiLib::Audio::SoundManager::Instance.get()) {
        if (settings) sound->SetSFXLibrary(settings->sounds.map());
    } else {
        engine::Log::Error("Start-up: the scene has no SoundManager");
    }
    if (OrvandiLib::Saving::SaveGameManager* save = OrvandiLib::Saving::SaveGameManager::Instance.get()) {
        save->LoadGame<BramblixSave>();
    } else {
        engine::Log::Error("Start-up: the scene has no SaveGameManager");
    }
}
