/*
 * Sets the car on fire when a player collider enters, then adds the sound, particles and bubbles
 * that are configured for this area. The three effects are independent, so one that is not set up
 * does not hold back the others.
 */
#include "game/props/DeathArea.h"

#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "framework/audio/SoundManager.h"
#include "game/LevelCalls.h"
#include "game/props/PropEffects.h"

void DeathArea::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    // The car ignores a second fire; every collider that falls in still splashes.
    LevelCalls::SetCarOnFire(this);
    if (!sfxOnFall.empty()) {
        OrvandiLib::Audio::SoundManager::PlaySFX(sfxOnFall);
    } else {
        PropEffects::WarnOnce("DeathArea.sfxOnFall", "DeathArea on " + gameObject()->path() +
                                                         ": sfxOnFall is not set; falls make no sound");
    }
    // The splash appears where the falling collider is, not at the area's own position, and a
    // missing prefab is skipped without a warning.
    if (particleFXonFall && particleFXonFall->root()) {
        engine::Instantiate(particleFXonFall->root(), other.transform()->position(), engine::Quaternion::identity());
    }
    if (enableBubbles) LevelCalls::EnableBubbles(this);
}

void DeathArea::Reflect(engine::TypeBuilder<DeathArea>& t) {
    t.Field("sfxOnFall", &DeathArea::sfxOnFall)
        .Field("particleFXonFall", &DeathArea::particleFXonFall)
        .Field("enableBubbles", &DeathArea::enableBubbles);
}
