#include "app/RegisterTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/runtime/CoreTypes.h"
#include "game/GameTypes.h"

namespace bramblix {

void RegisterAllTypes() {
    engine::RegisterCoreTypes();
    engine::RegisterAudioTypes();
    engine::RegisterAnimationTypes();
    RegisterGameTypes();
}

}  // namespace bramblix
