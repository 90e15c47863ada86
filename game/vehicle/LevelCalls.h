#pragma once
// The calls the car and its parts make into the running level. They go to GameManager::Instance and do
// nothing while no level runs (a car in a test scene, a prefab preview).
#include <functional>
#include <string_view>

#include "game/level/GameManager.h"

namespace LevelCalls {

// Hears every call below, with its argument (0 when it has none), whether or not a level runs; tests and
// tools watch what the car tells the level through it.
inline std::function<void(std::string_view call, float value)> observer;

inline void Notify(std::string_view call, float value = 0.0f) {
    if (observer) observer(call, value);
}

inline void OnCarBackflip() {
    Notify("OnCarBackflip");
    if (auto gm = GameManager::Instance) gm->OnCarBackflip();
}

inline void OnCarFrontflip() {
    Notify("OnCarFrontflip");
    if (auto gm = GameManager::Instance) gm->OnCarFrontflip();
}

inline void CarTouchedFloor(float timeInAir) {
    Notify("CarTouchedFloor", timeInAir);
    if (auto gm = GameManager::Instance) gm->CarTouchedFloor(timeInAir);
}

inline void OpenLosePopup() {
    Notify("OpenLosePopup");
    if (auto gm = GameManager::Instance) gm->OpenLosePopup();
}

inline void ScreenShake(float amount) {
    Notify("ScreenShake", amount);
    if (auto gm = GameManager::Instance) gm->ScreenShake(amount);
}

inline void Kill(bool explode) {
    Notify("Kill", explode ? 1.0f : 0.0f);
    if (auto gm = GameManager::Instance) gm->Kill(explode);
}

}  // namespace LevelCalls
