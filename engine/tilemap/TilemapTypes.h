#pragma once

namespace engine {

// The tilemap: the tile base type, the Tilemap component, its renderer and its collider.
void RegisterTilemapTypes();

}  // namespace engine
