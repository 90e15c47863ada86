/*
 * Starts the menu music and answers the menu's buttons, whose handlers are registered by name in
 * Reflect. Each handler asks for the press sound first and then acts: play goes through a
 * transition, settings opens a popup, and the minigames load their scenes directly. The only state
 * is the reference to the popup asset.
 */
#include "game/menus/MainMenuManager.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "framework/audio/SoundManager.h"
#include "framework/popup/PopupManager.h"
#include "framework/transition/Transition.h"
#include "game/config/BramblixOSTController.h"

void MainMenuManager::Reflect(engine::TypeBuilder<MainMenuManager>& t) {
    t.Field("settingsPopup", &MainMenuManager::settingsPopup)
        .Method("PlayClicked", &MainMenuManager::PlayClicked)
        .Method("SettingsClicked", &MainMenuManager::SettingsClicked)
        .Method("LoadDestruction", &MainMenuManager::LoadDestruction)
        .Method("LoadFootball", &MainMenuManager::LoadFootball)
        .Method("LoadDistance", &MainMenuManager::LoadDistance);
}

void MainMenuManager::Start() {
    // Without a controller instance the menu starts all the same and no music is requested.
    if (BramblixOSTController* music = BramblixOSTController::Instance.get()) music->StartMainMenuMusic();
}

void MainMenuManager::PlayClicked() {
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    OrvandiLib::Transition::Transition::Goto("LevelSelect", nullptr);
}

void MainMenuManager::SettingsClicked() {
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    // The sound is requested above this check, so a press without a popup manager still asks for
    // the sound but opens nothing.
    if (auto* popups = OrvandiLib::Popup::PopupManager::Instance.get()) {
        popups->OpenPopup(settingsPopup, 50, [](PopupWindow*) {});
    }
}

void MainMenuManager::LoadDestruction() {
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    engine::SceneManager::LoadScene("DestructionMinigame");
}

void MainMenuManager::LoadFootball() {
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    engine::SceneManager::LoadScene("FootballMinigame");
}

void MainMenuManager::LoadDistance() {
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    engine::SceneManager::LoadScene("DistanceMinigame");
}
