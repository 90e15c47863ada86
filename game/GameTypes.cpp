/*
 * Registers the game's own types with the reflection system, together with the engine's spline
 * types, ahead of CollectableGenerator.
 */
#include "game/GameTypes.h"

#include "engine/reflect/Reflect.h"
#include "engine/spline/SplineTypes.h"
#include "game/world/CollectableGenerator.h"
#include "game/world/Spawner.h"
#include "game/world/Spinner.h"

void RegisterGameTypes() {
    engine::RegisterType<Spinner>();
    engine::RegisterType<Spawner>();
    engine::RegisterSplineTypes();
    engine::RegisterType<CollectableGenerator>();
}
