/*
 * When an object tagged "Player" enters the trigger, removes the pickup and reports its boostValue
 * to the level.
 */
#include "game/props/BoostCollectable.h"

#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "game/LevelCalls.h"

void BoostCollectable::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    // The call below still uses this object, so it relies on Destroy not deleting it at once.
    engine::Destroy(gameObject());
    // The level plays the pickup sound itself.
    LevelCalls::CollectBoost(this, boostValue);
}

void BoostCollectable::Reflect(engine::TypeBuilder<BoostCollectable>& t) {
    t.Field("boostValue", &BoostCollectable::boostValue);
}
