#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// Removes a spawned effect (debris, explosion, splash) after it has played for `lifetime` seconds of game
// time, so that effects do not pile up over a level.
class EffectLifetime : public engine::Behaviour {
public:
    float lifetime = 2.0f;

    void Start() override;

    static void Reflect(engine::TypeBuilder<EffectLifetime>& t);
};
