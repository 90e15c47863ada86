#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// A prop that takes damage from hits and blasts (chickens, explosive crates).
class Damageable : public engine::Behaviour {
public:
    virtual void Damage(float damage) = 0;

    static void Reflect(engine::TypeBuilder<Damageable>& t);
};
