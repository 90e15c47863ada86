#include "game/props/GroundBoost.h"

#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/reflect/Reflect.h"
#include "framework/audio/SoundManager.h"
#include "game/LevelCalls.h"

void GroundBoost::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    LevelCalls::EnterGroundBoost(this);
    OrvandiLib::Audio::SoundManager::PlaySFX("floor boost");
}

// The level lists pads, not colliders: the first of the car's colliders to leave ends this pad's push.
void GroundBoost::OnTriggerExit2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    LevelCalls::ExitGroundBoost(this);
}

void GroundBoost::Reflect(engine::TypeBuilder<GroundBoost>& t) { t.Field("boostForce", &GroundBoost::boostForce); }
