/*
 * What a tile does unless it overrides it: a refresh recomputes its own cell through the map, and
 * the cell's record keeps its defaults.
 */
#include "engine/tilemap/TileBase.h"

#include "engine/reflect/Reflect.h"
#include "engine/tilemap/TilemapAccess.h"

namespace engine {

void TileBase::RefreshTile(Vector3Int position, TilemapAccess& tilemap) { tilemap.RefreshTile(position); }

void TileBase::GetTileData(Vector3Int position, TilemapAccess& tilemap, TileData& tileData) {
    (void)position;
    (void)tilemap;
    (void)tileData;
}

void TileBase::Reflect(TypeBuilder<TileBase>& t) { (void)t; }

}  // namespace engine
