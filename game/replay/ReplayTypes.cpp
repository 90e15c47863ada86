/*
 * Registers the replay classes with the engine's reflection in a single call, one line per type.
 */
#include "game/replay/ReplayTypes.h"

#include "engine/reflect/Reflect.h"
#include "game/replay/GhostCar.h"
#include "game/replay/ReplayMark.h"
#include "game/replay/WatchRunButton.h"

void RegisterReplayTypes() {
    engine::RegisterType<GhostCar>();
    engine::RegisterType<ReplayMark>();
    engine::RegisterType<WatchRunButton>();
}
