/*
 * Brings two kinds of input to the running level: calls from the display, each forwarded through
 * WithLevel, and keys and controllers, polled in Update. Update turns the held boost inputs into
 * single BoostDown and BoostUp calls, with boostHeld_ remembering the last state sent.
 */
#include "game/level/LevelRelay.h"

#include "engine/core/Log.h"
#include "engine/input/GameController.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/reflect/Reflect.h"
#include "game/level/GameManager.h"

namespace {

// Looks the level up at each call and keeps no pointer to it. Without a level the call is dropped
// with a warning that names it.
template <class F>
void WithLevel(const char* call, F f) {
    if (GameManager* level = GameManager::Instance.get()) {
        f(*level);
        return;
    }
    engine::Log::Warning(std::string("LevelRelay.") + call + ": no level is running");
}

// With pressedThisFrame, only a press that began this frame counts; otherwise a button being held
// does.
bool AnyPad(engine::GamepadButton b, bool pressedThisFrame) {
    using engine::GameController;
    for (int pad = 0; pad < GameController::kMaxPads; ++pad) {
        if (!GameController::connected(pad)) continue;
        if (pressedThisFrame ? GameController::GetButtonDown(pad, b) : GameController::GetButton(pad, b)) return true;
    }
    return false;
}

}  // namespace

void LevelRelay::Update() {
    using engine::GamepadButton;
    using engine::Input;
    using engine::KeyCode;
    GameManager* level = GameManager::Instance.get();
    if (!level) return;
    // The sources are merged first: with Space and X both held, releasing one sends nothing, and
    // BoostUp follows when the last is let go.
    bool boost = Input::GetKey(KeyCode::Space) || AnyPad(GamepadButton::X, false) ||
                 AnyPad(GamepadButton::RightShoulder, false);
    // Pausing counts as a release, so the level gets one BoostUp. If the key is still held on
    // resuming, BoostDown is sent again.
    if (level->paused()) boost = false;
    // Only changes are sent. Idle keys therefore do not cancel a boost held through the touch
    // button, which does not touch boostHeld_.
    if (boost != boostHeld_) {
        boostHeld_ = boost;
        if (boost) level->BoostDown();
        else level->BoostUp();
    }
    // Once the level is finished, the pause key does nothing.
    if (!(Input::GetKeyDown(KeyCode::P) || AnyPad(GamepadButton::Start, true)) || level->gameFinished()) return;
    if (!level->paused()) {
        level->PauseClick();
        return;
    }
    // Paused: the same key resumes, through the popup's own close so it animates and sounds as a tap would.
    // While the popup is still on its way there is nothing to close yet, and pausing again would stack one.
    if (engine::EventSystem* events = engine::EventSystem::current()) events->navigator().Back();
}

void LevelRelay::AccelerateDown() { WithLevel("AccelerateDown", [](GameManager& l) { l.AccelerateDown(); }); }
void LevelRelay::AccelerateUp() { WithLevel("AccelerateUp", [](GameManager& l) { l.AccelerateUp(); }); }
void LevelRelay::BreakDown() { WithLevel("BreakDown", [](GameManager& l) { l.BreakDown(); }); }
void LevelRelay::BreakUp() { WithLevel("BreakUp", [](GameManager& l) { l.BreakUp(); }); }
void LevelRelay::BoostDown() { WithLevel("BoostDown", [](GameManager& l) { l.BoostDown(); }); }
void LevelRelay::BoostUp() { WithLevel("BoostUp", [](GameManager& l) { l.BoostUp(); }); }
void LevelRelay::PauseClick() { WithLevel("PauseClick", [](GameManager& l) { l.PauseClick(); }); }
void LevelRelay::RestartClick() { WithLevel("RestartClick", [](GameManager& l) { l.RestartClick(); }); }
void LevelRelay::HomeClick() { WithLevel("HomeClick", [](GameManager& l) { l.HomeClick(); }); }
void LevelRelay::StartGame() { WithLevel("StartGame", [](GameManager& l) { l.StartGame(); }); }

// Exposes the forwarding methods under these names, so that the display can refer to them by name.
// Renaming one here means renaming it there too.
void LevelRelay::Reflect(engine::TypeBuilder<LevelRelay>& t) {
    t.Method("AccelerateDown", &LevelRelay::AccelerateDown)
        .Method("AccelerateUp", &LevelRelay::AccelerateUp)
        .Method("BreakDown", &LevelRelay::BreakDown)
        .Method("BreakUp", &LevelRelay::BreakUp)
        .Method("BoostDown", &LevelRelay::BoostDown)
        .Method("BoostUp", &LevelRelay::BoostUp)
        .Method("PauseClick", &LevelRelay::PauseClick)
        .Method("RestartClick", &LevelRelay::RestartClick)
        .Method("HomeClick", &LevelRelay::HomeClick)
        .Method("StartGame", &LevelRelay::StartGame);
}
