/*
 * Registers Transform, Asset and Prefab with the reflection layer, one RegisterType call each.
 */
#include "engine/runtime/CoreTypes.h"

#include "engine/assets/Prefab.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void RegisterCoreTypes() {
    RegisterType<Transform>();
    RegisterType<Asset>();
    RegisterType<Prefab>();
}

}  // namespace engine
