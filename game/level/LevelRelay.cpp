#include "game/level/LevelRelay.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "game/level/GameManager.h"

namespace {

template <class F>
void WithLevel(const char* call, F f) {
    if (GameManager* level = GameManager::Instance.get()) {
        f(*level);
        return;
    }
    engine::Log::Warning(std::string("LevelRelay.") + call + ": no level is running");
}

}  // namespace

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
