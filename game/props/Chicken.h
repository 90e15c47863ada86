#pragma once
#include "engine/reflect/ReflectFwd.h"
#include "game/props/Damageable.h"

// A chicken in the way: every hit hurts it by the hit's speed times the hitter's mass, and enough of them
// remove it.
class Chicken : public Damageable {
public:
    float health = 10.0f;

    void Damage(float damage) override;
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    float totalDamage() const { return totalDamage_; }
    bool destroyPending() const { return destroy_; }

    static void Reflect(engine::TypeBuilder<Chicken>& t);

private:
    float totalDamage_ = 0.0f;
    bool destroy_ = false;
};
