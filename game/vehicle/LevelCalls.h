#pragma once
// The calls the car and its parts make into the running level. They go to GameManager::Instance and do
// nothing while no level runs (a car in a test scene, a prefab preview).
#if __has_include("game/level/GameManager.h")
#include "game/level/GameManager.h"
#define BRAMBLIX_HAS_GAME_MANAGER 1
#else
#define BRAMBLIX_HAS_GAME_MANAGER 0
#endif

#include <functional>
#include <string_view>

namespace LevelCalls {

// Hears every call below, with its argument (0 when it has none), whether or not a level runs; tests and
// tools watch what the car tells the level through it.
inline std::function<void(std::string_view call, float value)> observer;

inline void Notify(std::string_view call, float value = 0.0f) {
    if (observer) observer(call, value);
}

inline void OnCarBackflip() {
    Notify("OnCarBackflip");
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->OnCarBackflip();
#endif
}

inline void OnCarFrontflip() {
    Notify("OnCarFrontflip");
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->OnCarFrontflip();
#endif
}

inline void CarTouchedFloor(float timeInAir) {
    Notify("CarTouchedFloor", timeInAir);
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->CarTouchedFloor(timeInAir);
#endif
}

inline void OpenLosePopup() {
    Notify("OpenLosePopup");
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->OpenLosePopup();
#endif
}

inline void ScreenShake(float amount) {
    Notify("ScreenShake", amount);
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->ScreenShake(amount);
#endif
}

inline void Kill(bool explode) {
    Notify("Kill", explode ? 1.0f : 0.0f);
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->Kill(explode);
#endif
}

}  // namespace LevelCalls
