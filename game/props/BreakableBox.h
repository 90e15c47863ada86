#pragma once
#include <memory>

#include "engine/assets/Prefab.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// A wooden crate: solid until the car hits it faster than velocityToBreak, then the car drives through it,
// it bursts into debris and the level counts it towards the crate combo.
class BreakableBox : public engine::Behaviour {
public:
    // The physics layer a broken crate is moved to for its last moments.
    static constexpr int kBrokenLayer = 7;

    float velocityToBreak = 0.0f;
    std::shared_ptr<engine::Prefab> breakParticles;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    static void Reflect(engine::TypeBuilder<BreakableBox>& t);
};
