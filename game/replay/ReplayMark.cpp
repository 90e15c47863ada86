/*
 * Passes a press of the overlay's home button, bound by name through reflection, to the live
 * GameManager; without one it only logs a warning.
 */
#include "game/replay/ReplayMark.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "game/level/GameManager.h"

void ReplayMark::HomeClicked() {
    if (GameManager* level = GameManager::Instance.get()) {
        level->HomeClick();
        return;
    }
    engine::Log::Warning("ReplayMark: no level is running; the home button does nothing");
}

void ReplayMark::Reflect(engine::TypeBuilder<ReplayMark>& t) { t.Method("HomeClicked", &ReplayMark::HomeClicked); }
