#pragma once
#include <memory>

#include "engine/assets/Prefab.h"
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

// Drops copies of a template at intervals around its own position and lets each live for a while
// (falling crates, confetti, scenery that comes and goes).
class Spawner : public engine::Behaviour {
public:
    std::shared_ptr<engine::Prefab> prefab;
    float interval = 1.0f;
    float lifetime = 3.0f;
    int maxCount = 0;  // 0: no limit
    engine::Vector2 spread{1.0f, 0.0f};
    engine::Ref<engine::Transform> container;

    void Start() override;
    static void Reflect(engine::TypeBuilder<Spawner>& t);

    int spawned() const { return spawned_; }

private:
    engine::Routine SpawnLoop();
    int spawned_ = 0;
};
