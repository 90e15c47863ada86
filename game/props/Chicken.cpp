/*
 * Sums up the damage and removes the chicken in Update once the sum reaches health. Damage only
 * raises a flag, so nothing is destroyed inside the collision callback that called it.
 */
#include "game/props/Chicken.h"

#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

void Chicken::Damage(float damage) {
    totalDamage_ += damage;
    if (totalDamage_ >= health) destroy_ = true;
}

void Chicken::Update() {
    if (!destroy_) return;
    destroy_ = false;
    engine::Trace::Write("prop",
                         {{"call", "ChickenRemoved"}, {"object", gameObject()->path()}, {"value", totalDamage_}});
    engine::Destroy(gameObject());
}

void Chicken::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // Without a rigidbody the speed alone counts. Speed 2 and mass 1.5 give 3, applied twice as 6,
    // so a second such hit passes the default health of 10.
    float damage = collision.relativeVelocity.magnitude();
    if (collision.otherRigidbody) damage *= collision.otherRigidbody->mass();
    // Every hit counts twice: chickens are meant to go down quickly.
    Damage(damage);
    Damage(damage);
}

void Chicken::Reflect(engine::TypeBuilder<Chicken>& t) { t.Base<Damageable>().Field("health", &Chicken::health); }
