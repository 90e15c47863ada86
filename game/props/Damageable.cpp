#include "game/props/Damageable.h"

#include "engine/reflect/Reflect.h"

// Lets wired events and animation events call Damage by name on any damageable prop.
void Damageable::Reflect(engine::TypeBuilder<Damageable>& t) { t.Method("Damage", &Damageable::Damage); }
