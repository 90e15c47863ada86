#pragma once
// The calls the car and its parts make into the running level. They go to GameManager::Instance and do
// nothing while no level runs (a car in a test scene, a prefab preview).
#if __has_include("game/level/GameManager.h")
#include "game/level/GameManager.h"
#define BRAMBLIX_HAS_GAME_MANAGER 1
#else
#define BRAMBLIX_HAS_GAME_MANAGER 0
#endif

namespace LevelCalls {

inline void OnCarBackflip() {
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->OnCarBackflip();
#endif
}

inline void OnCarFrontflip() {
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->OnCarFrontflip();
#endif
}

inline void CarTouchedFloor(float timeInAir) {
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->CarTouchedFloor(timeInAir);
#else
    (void)timeInAir;
#endif
}

inline void OpenLosePopup() {
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->OpenLosePopup();
#endif
}

inline void ScreenShake(float amount) {
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->ScreenShake(amount);
#else
    (void)amount;
#endif
}

inline void Kill(bool explode) {
#if BRAMBLIX_HAS_GAME_MANAGER
    if (auto gm = GameManager::Instance) gm->Kill(explode);
#else
    (void)explode;
#endif
}

}  // namespace LevelCalls
