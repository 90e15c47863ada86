/*
 * Hides the button's object at start when no last run is stored; a click checks again before it
 * plays the sound and starts the replay.
 */
#include "game/replay/WatchRunButton.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "framework/audio/SoundManager.h"
#include "game/replay/LevelReplay.h"

void WatchRunButton::Start() {
    if (!LevelReplay::lastRun()) gameObject()->SetActive(false);
}

void WatchRunButton::Clicked() {
    if (!LevelReplay::lastRun()) return;
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    LevelReplay::WatchLastRun();
}

void WatchRunButton::Reflect(engine::TypeBuilder<WatchRunButton>& t) { t.Method("Clicked", &WatchRunButton::Clicked); }
