/*
 * Destroys the whole title object on Remove, which Reflect registers under that name.
 */
#include "game/level/StuntTitle.h"

#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

void StuntTitle::Remove() { engine::Destroy(gameObject()); }

void StuntTitle::Reflect(engine::TypeBuilder<StuntTitle>& t) { t.Method("Remove", &StuntTitle::Remove); }
