#pragma once
#include <memory>

#include "engine/assets/Prefab.h"
#include "engine/reflect/ReflectFwd.h"
#include "game/props/Damageable.h"

// An explosive crate. Enough damage from hits or from another blast sets it off in its next frame: every
// body around is pushed away (and the car also upwards), the driver's ragdoll close by is thrown, damageable
// props nearby are hurt, so explosives close together go off one after another.
class ExplosionTNT : public Damageable {
public:
    // Only ragdoll bodies closer than this to the blast are thrown.
    static constexpr float kRagdollRadius = 2.0f;

    float health = 10.0f;
    float explosionForce = 10.0f;
    float ragdollForce = 10.0f;  // "Explosion force for Player RagDoll"
    float distance = 10.0f;
    std::shared_ptr<engine::Prefab> breakParticles;

    void Damage(float damage) override;
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    float totalDamage() const { return totalDamage_; }
    bool explodePending() const { return explode_; }
    bool exploded() const { return exploded_; }

    // The share of explosionForce a body at distance d from the blast gets: 1 at a tenth of the radius,
    // 2 at a hundredth, 0 at the radius and beyond.
    static float ForceFactor(float d, float radius);
    // The damage a blast does to a damageable prop at distance d: 10 at 0.1, 0 at 1, negative beyond.
    static float BlastDamage(float d);

    static void Reflect(engine::TypeBuilder<ExplosionTNT>& t);

private:
    void Blast();

    float totalDamage_ = 0.0f;
    bool explode_ = false;
    bool exploded_ = false;
};
