/*
 * Runs a routine that waits, instantiates a randomly placed and rotated copy, traces it and
 * schedules its removal, until maxCount is reached.
 */
#include "game/world/Spawner.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

void Spawner::Start() {
    if (!prefab || !prefab->root()) {
        engine::Log::Warning("Spawner on " + gameObject()->path() + " has no prefab to spawn");
        return;
    }
    StartRoutine(SpawnLoop());
}

engine::Routine Spawner::SpawnLoop() {
    while (maxCount <= 0 || spawned_ < maxCount) {
        // The wait comes first, so the first copy appears one interval after Start, not at once.
        co_await engine::WaitForSeconds{interval};
        engine::Vector3 at = transform()->position() + engine::Vector3(engine::Random::Range(-spread.x, spread.x),
                                                                        engine::Random::Range(-spread.y, spread.y));
        engine::GameObject* made = engine::Instantiate(prefab->root(), at, engine::Quaternion::AngleZ(engine::Random::Range(0.0f, 360.0f)),
                                                       container.get());
        // Counts copies made, not copies alive: with maxCount 5 the loop ends after the fifth,
        // even if earlier ones are gone.
        ++spawned_;
        engine::Trace::Write("spawn", {{"name", made->name()}, {"x", at.x}, {"y", at.y}});
        // A lifetime of 0 or less leaves the copy in place.
        if (lifetime > 0.0f) engine::Destroy(made, lifetime);
    }
}

void Spawner::Reflect(engine::TypeBuilder<Spawner>& t) {
    t.Field("prefab", &Spawner::prefab)
        .Field("interval", &Spawner::interval)
        .Field("lifetime", &Spawner::lifetime)
        .Field("maxCount", &Spawner::maxCount)
        .Field("spread", &Spawner::spread)
        .Field("container", &Spawner::container);
}
