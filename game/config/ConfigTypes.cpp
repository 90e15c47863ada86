/*
 * Makes the settings asset and the music controller known to the reflection system.
 */
#include "game/config/ConfigTypes.h"

#include "engine/reflect/Reflect.h"
#include "game/config/BramblixOSTController.h"
#include "game/config/BramblixSettings.h"

void RegisterConfigTypes() {
    engine::RegisterType<BramblixSettings>();
    engine::RegisterType<BramblixOSTController>();
}
