#pragma once
#include "engine/assets/Asset.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/tilemap/TileData.h"
#include "engine/tilemap/Vector3Int.h"

namespace engine {

class TilemapAccess;

// A tile asset painted into tilemap cells. One asset serves every cell painted with it, so it keeps no
// per-cell state: the tilemap asks it what a cell shows and tells it when the cell or its surroundings change.
class TileBase : public Asset {
public:
    // The cell at `position` was painted, erased or its map changed around it. The default refreshes just
    // that cell; tiles whose look depends on neighbours ask for those too.
    virtual void RefreshTile(Vector3Int position, TilemapAccess& tilemap);
    // Fills the cell's record (written in place; it arrives with the defaults).
    virtual void GetTileData(Vector3Int position, TilemapAccess& tilemap, TileData& tileData);

    // True when a cell's record depends only on what is painted where, not on the records its neighbours
    // show or on the order of refreshes; the map then fills a whole loaded map with one request per cell.
    virtual bool DependsOnlyOnMap() const { return true; }

    static void Reflect(TypeBuilder<TileBase>& t);
};

}  // namespace engine
