/*
 * Runs the registration function of each engine, framework and game module in one fixed sequence,
 * with the engine's core types first.
 */
#include "app/RegisterTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/tilemap/TilemapTypes.h"
#include "engine/ui/UiTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/popup/PopupTypes.h"
#include "framework/prizes/PrizeTypes.h"
#include "framework/tutorial/TutorialTypes.h"
#include "game/GameTypes.h"
#include "game/config/ConfigTypes.h"
#include "game/level/EndgameTypes.h"
#include "game/level/LevelTypes.h"
#include "game/menus/MenuTypes.h"
#include "game/props/PropsTypes.h"
#include "game/replay/ReplayTypes.h"
#include "game/vehicle/VehicleTypes.h"

namespace bramblix {

// Run calls this before it reads the world catalog and loads the first scene. A new module with a
// registration function of its own needs its call added here.
void RegisterAllTypes() {
    engine::RegisterCoreTypes();
    engine::RegisterAudioTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterTilemapTypes();
    engine::RegisterParticleTypes();
    engine::RegisterUiTypes();
    OrvandiLib::RegisterFrameworkTypes();
    // The sequence is not strictly layer by layer: this game module comes between two framework
    // calls. Keep its place unless the modules are known not to depend on it.
    RegisterConfigTypes();
    OrvandiLib::RegisterPopupTypes();
    OrvandiLib::RegisterTutorialTypes();
    OrvandiLib::RegisterPrizeTypes();
    RegisterGameTypes();
    RegisterVehicleTypes();
    RegisterLevelTypes();
    RegisterReplayTypes();
    RegisterEndgameTypes();
    RegisterMenuTypes();
    RegisterPropsTypes();
}

}  // namespace bramblix
