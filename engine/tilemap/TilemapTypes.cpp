/*
 * Puts the tilemap's four types into the reflection registry in one call, after the render and
 * physics registrations.
 */
#include "engine/tilemap/TilemapTypes.h"

#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/RenderTypes.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapCollider2D.h"
#include "engine/tilemap/TilemapRenderer.h"

namespace engine {

void RegisterTilemapTypes() {
    // Kept ahead of the tilemap types: TilemapRenderer, for one, derives from Renderer.
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterType<TileBase>();
    RegisterType<Tilemap>();
    RegisterType<TilemapRenderer>();
    RegisterType<TilemapCollider2D>();
}

}  // namespace engine
