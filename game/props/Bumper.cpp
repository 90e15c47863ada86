/*
 * Pushes the player's body when it enters the trigger, with sound and animation, and then ignores
 * further entries for a while. Update runs down the timer that OnTriggerEnter2D tests and sets
 * again.
 */
#include "game/props/Bumper.h"

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "framework/audio/SoundManager.h"
#include "game/props/PropEffects.h"

void Bumper::Awake() {
    animator_ = GetComponent<engine::Animator>();
    if (!animator_) {
        PropEffects::WarnOnce("Bumper.animator", "Bumper on " + gameObject()->path() +
                                                     ": no Animator on its object; bumps play no animation");
    }
}

// The timer keeps falling below 0 while idle, which is harmless because only a value above 0
// blocks a bump.
void Bumper::Update() { impulseTime_ -= engine::Time::deltaTime(); }

void Bumper::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag("Player") || impulseTime_ > 0.0f) return;
    // With impulseTimeout at 0.5, a second collider of the car entering 0.1 seconds later finds
    // about 0.4 left and adds no second kick.
    impulseTime_ = impulseTimeout;
    if (engine::Rigidbody2D* body = other.attachedRigidbody()) {
        engine::Vector3 up = transform()->up();
        body->AddForce(engine::Vector2{up.x, up.y} * impulseForce, engine::ForceMode2D::Impulse);
    }
    OrvandiLib::Audio::SoundManager::PlaySFX("bumper");
    if (animator_) animator_->SetTrigger("Bump");
}

void Bumper::Reflect(engine::TypeBuilder<Bumper>& t) {
    t.Field("impulseTimeout", &Bumper::impulseTimeout).Field("impulseForce", &Bumper::impulseForce);
}
