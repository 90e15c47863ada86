#pragma once
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/Vector3Int.h"

namespace engine {

class Sprite;
class TileBase;

// What a tile asset may see of and ask from the map it is painted in: the tile in a cell, the picture a
// cell currently shows, and a refresh of a cell (whose record is recomputed at once).
class TilemapAccess {
public:
    explicit TilemapAccess(Tilemap& map) : map_(map) {}

    TileBase* GetTile(Vector3Int position) const { return map_.GetTile(position); }
    const Sprite* GetSprite(Vector3Int position) const;
    void RefreshTile(Vector3Int position);
    Tilemap& tilemap() const { return map_; }

private:
    Tilemap& map_;
};

}  // namespace engine
