/*
 * Adds up the damage an explosive takes and sets it off once the sum reaches `health`. Collisions
 * and other blasts both feed Damage, which only raises flags; Update sees `explode_` and runs
 * Blast, so a chain of explosives never nests one blast inside another's loop over the bodies.
 * `exploded_` stays set from the deciding hit on and makes later collisions count for nothing.
 */
#include "game/props/ExplosionTNT.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "framework/audio/SoundManager.h"
#include "framework/utils/VectorExtensions.h"
#include "game/LevelCalls.h"
#include "game/props/PropEffects.h"

using engine::Vector2;

// At d = 0.5 with radius 10 this is -log10(0.05), about 1.3; beyond the radius the logarithm turns
// positive and the clamp gives 0.
float ExplosionTNT::ForceFactor(float d, float radius) { return std::max(0.0f, -std::log10(d / radius)); }

// At d = 0.5 this is about 3; at d = 0 it is infinite, which sets off an explosive at any finite
// health.
float ExplosionTNT::BlastDamage(float d) { return -10.0f * std::log10(d); }

void ExplosionTNT::Damage(float damage) {
    // Blasts from far away hand out negative damage; an explosive only ever gets closer to going off.
    totalDamage_ += std::max(damage, 0.0f);
    if (totalDamage_ >= health) {
        explode_ = true;
        exploded_ = true;
    }
}

void ExplosionTNT::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (exploded_) return;
    Damage(collision.relativeVelocity.magnitude());
    // Only the driver's own body earns the stunt; a blast or the car's bodywork does not.
    if (exploded_ && collision.gameObject && collision.gameObject->CompareTag("Creature")) {
        // The early return above means this hit is the one that crossed the limit, so the stunt is
        // not reported again by later contacts.
        LevelCalls::OnDetonateTnt(this);
    }
}

void ExplosionTNT::Update() {
    if (explode_) Blast();
}

void ExplosionTNT::Blast() {
    const Vector2 p = transform()->position();
    // The angle is drawn once per blast, so every ragdoll part flies the same way and only its
    // strength varies, by 0.77 to 1.3.
    const Vector2 push =
        OrvandiLib::Utils::VectorExtensions::AngularToCartesian({engine::Random::Range(10.0f, 90.0f), ragdollForce});

    for (engine::Rigidbody2D* body : engine::Physics2D::GetAllBodies()) {
        engine::GameObject* other = body->gameObject();
        const Vector2 offset = body->position() - p;
        if (other->CompareTag("Creature")) {
            if (offset.sqrMagnitude() < kRagdollRadius * kRagdollRadius) {
                body->AddForce(push * engine::Random::Range(0.77f, 1.3f), engine::ForceMode2D::Impulse);
            }
            // Ragdoll parts get neither the radial push nor the damage below, even when they are
            // too far away to be thrown.
            continue;
        }
        if (other == gameObject()) continue;

        const float d = offset.magnitude();
        // A body right on the blast has no direction to be pushed in; it still takes the damage.
        if (d > 0.0f) {
            const float k = ForceFactor(d, distance);
            if (k > 0.0f) {
                body->AddForceAtPosition(offset / d * (explosionForce * k), p);
                if (other->CompareTag("Player")) body->AddForceAtPosition(Vector2::up() * (explosionForce * k), p);
            }
        }
        // Not limited by `distance`: a prop 10 units away is handed -10, so each Damage override
        // has to cope with negative values.
        if (auto* damageable = other->GetComponent<Damageable>()) damageable->Damage(BlastDamage(d));
    }

    OrvandiLib::Audio::SoundManager::PlaySFX("Explosion");
    PropEffects::Spawn(breakParticles, transform()->position(), *this, "ExplosionTNT", "breakParticles",
                       "explosives go off without their blast effect");
    engine::Trace::Write("prop", {{"call", "Explode"}, {"object", gameObject()->path()}, {"value", totalDamage_}});
    explode_ = false;
    engine::Destroy(gameObject());
}

void ExplosionTNT::Reflect(engine::TypeBuilder<ExplosionTNT>& t) {
    t.Base<Damageable>()
        .Field("health", &ExplosionTNT::health)
        .Field("explosionForce", &ExplosionTNT::explosionForce)
        .Field("ragdollForce", &ExplosionTNT::ragdollForce)
        .Field("distance", &ExplosionTNT::distance)
        .Field("breakParticles", &ExplosionTNT::breakParticles);
}
