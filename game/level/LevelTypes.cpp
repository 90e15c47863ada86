/*
 * Registers the level's component types with the engine, one call for each type.
 */
#include "game/level/LevelTypes.h"

#include "engine/reflect/Reflect.h"
#include "framework/ui/ProgressBar.h"
#include "game/level/AutoDriver.h"
#include "game/level/GameManager.h"
#include "game/level/HUDController.h"
#include "game/level/LevelRelay.h"
#include "game/level/Minigame.h"
#include "game/level/StuntTitle.h"
#include "game/level/TerrainPiece.h"

// A Reflect method only describes a type to the builder it is given; a new component type also
// needs its own line here.
void RegisterLevelTypes() {
    engine::RegisterType<OrvandiLib::UI::ProgressBar>();
    engine::RegisterType<HUDController>();
    engine::RegisterType<GameManager>();
    engine::RegisterType<LevelRelay>();
    engine::RegisterType<StuntTitle>();
    engine::RegisterType<TerrainPiece>();
    engine::RegisterType<AutoDriver>();
    engine::RegisterType<Minigame>();
}
