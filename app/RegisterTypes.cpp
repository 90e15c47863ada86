#include "app/RegisterTypes.h"

#include "engine/runtime/CoreTypes.h"
#include "game/GameTypes.h"

namespace bramblix {

void RegisterAllTypes() {
    engine::RegisterCoreTypes();
    RegisterGameTypes();
}

}  // namespace bramblix
