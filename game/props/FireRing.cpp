#include "game/props/FireRing.h"

#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/reflect/Reflect.h"
#include "game/LevelCalls.h"

void FireRing::OnTriggerExit2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    // The level remembers the rings it has scored and plays the ring's sound.
    LevelCalls::OnFireRing(this);
}

void FireRing::Reflect(engine::TypeBuilder<FireRing>&) {}
