/*
 * Decides on each collision with the player whether the crate breaks, and if so runs the whole
 * break in one pass: collision off, debris, layer change, removal, sound and report to the level.
 * Slower hits and other objects leave it untouched.
 */
#include "game/props/BreakableBox.h"

#include "engine/object/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "framework/audio/SoundManager.h"
#include "game/LevelCalls.h"
#include "game/props/PropEffects.h"

void BreakableBox::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
    // The speed must exceed the limit: with velocityToBreak at 5, a hit at 5 leaves the crate
    // whole and one at 5.1 breaks it.
    if (!(collision.relativeVelocity.magnitude() > velocityToBreak)) return;

    // From the next step on the car passes through what is left of the crate.
    engine::Physics2D::IgnoreCollision(collision.collider, collision.otherCollider);
    PropEffects::Spawn(breakParticles, transform()->position(), *this, "BreakableBox", "breakParticles",
                       "crates break without debris");
    gameObject()->SetLayer(kBrokenLayer);
    // BreakBox below still receives this crate, so the removal must not take effect before it.
    engine::Destroy(gameObject());
    OrvandiLib::Audio::SoundManager::PlaySFX("crate break");
    LevelCalls::BreakBox(this);
}

void BreakableBox::Reflect(engine::TypeBuilder<BreakableBox>& t) {
    t.Field("velocityToBreak", &BreakableBox::velocityToBreak).Field("breakParticles", &BreakableBox::breakParticles);
}
