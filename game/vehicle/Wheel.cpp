/*
 * Reacts to the first contact with an object tagged Spike by spawning the burst effect, removing
 * the wheel and reporting Kill(false) to the level.
 */
#include "game/vehicle/Wheel.h"

#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "framework/audio/SoundManager.h"
#include "game/LevelCalls.h"

void Wheel::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (burst_ || !collision.gameObject || !collision.gameObject->CompareTag("Spike")) return;
    burst_ = true;
    engine::Vector3 where = transform()->position();
    // The effect is optional: without a loaded prefab the wheel still goes and the level is still
    // told.
    if (explodeParticle && explodeParticle->root()) {
        engine::Instantiate(explodeParticle->root(), where, engine::Quaternion::identity());
    }
    engine::Destroy(gameObject());
    LevelCalls::Kill(false);
    OrvandiLib::Audio::SoundManager::PlaySFX("tire loss");
}

void Wheel::Reflect(engine::TypeBuilder<Wheel>& t) { t.Field("explodeParticle", &Wheel::explodeParticle); }
