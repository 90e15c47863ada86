/*
 * Schedules the effect's own game object for destruction when it starts, with `lifetime` as the
 * delay.
 */
#include "game/props/EffectLifetime.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

void EffectLifetime::Start() { engine::Destroy(gameObject(), lifetime); }

void EffectLifetime::Reflect(engine::TypeBuilder<EffectLifetime>& t) {
    t.Field("lifetime", &EffectLifetime::lifetime);
}
