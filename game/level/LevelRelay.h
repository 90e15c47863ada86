#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// Hands the heads-up display's button presses and intro animation events to the live level. The display is
// a template shared by every level, so its buttons cannot name the level's own GameManager; they call this
// instead, and it goes through GameManager::Instance.
class LevelRelay : public engine::Behaviour {
public:
    void AccelerateDown();
    void AccelerateUp();
    void BreakDown();
    void BreakUp();
    void BoostDown();
    void BoostUp();
    void PauseClick();
    void RestartClick();
    void HomeClick();
    void StartGame();

    static void Reflect(engine::TypeBuilder<LevelRelay>& t);
};
