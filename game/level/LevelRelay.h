#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// Hands the heads-up display's button presses and intro animation events to the live level. The display is
// a template shared by every level, so its buttons cannot name the level's own GameManager; they call this
// instead, and it goes through GameManager::Instance. It also maps the desktop keys and controller buttons
// that have no place on the touch layout: Space or X (or the right shoulder) holds the boost, P or Start
// pauses, and while paused closes the pause popup again. It lives on the display because the level's own
// update stands still while paused.
class LevelRelay : public engine::Behaviour {
public:
    void Update() override;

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

private:
    bool boostHeld_ = false;
};
