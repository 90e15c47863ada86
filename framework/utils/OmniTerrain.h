#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/tilemap/TileBase.h"
#include "framework/utils/OmniTerrainEnums.h"
#include "framework/utils/TileProperties.h"

namespace OrvandiLib::Utils {

// An auto-tile painted into tilemap cells: each cell shows one of 48 shapes chosen from which of its eight
// neighbours are painted too (with this asset or one of `allowedTiles`). A shape without a picture is
// replaced along a fallback chain that ends at Standard. With a forced fallback, a refresh runs two more
// passes in which a side whose neighbour already shows an edge towards the cell counts as open.
//
// A data asset: {"type": "OmniTerrain", "tiles": [48 × {"sprite": "sprites/tiles/…png", …}], "baseColor": …}.
// Loading checks the tile list (short lists are filled up with empty shapes, missing pictures are dropped
// so that their shapes fall back) and logs what it repaired. The render stage is shared by every cell
// painted with the asset, in every map.
class OmniTerrain : public engine::TileBase {
public:
    OmniTerrain();

    std::vector<TileProperties> tiles;
    engine::Color baseColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::shared_ptr<engine::TileBase>> allowedTiles;
    engine::TileColliderType colliderType = engine::TileColliderType::Grid;
    FallbackRespect fallbackRespect = FallbackRespect::Best;
    FallbackForce fallbackForce = FallbackForce::None;
    FallbackPriority fallbackPriority = FallbackPriority::Horizontal;
    bool forceHorizontal = false;
    bool forceVertical = false;

    void RefreshTile(engine::Vector3Int location, engine::TilemapAccess& tileMap) override;
    void GetTileData(engine::Vector3Int location, engine::TilemapAccess& tileMap, engine::TileData& tileData) override;
    // The forced passes read what the neighbours show, so only a one-pass asset qualifies.
    bool DependsOnlyOnMap() const override { return fallbackForce == FallbackForce::None; }
    // The next shape of the fallback chain.
    int GetFallback(int id) const;

    // The constant tables, for tests and tools.
    int ShapeForMask(int mask) const { return tileTable_[static_cast<size_t>(mask & 255)]; }
    int EdgeCode(int id) const { return id >= 0 && id < kTileIDCount ? forceTable_[static_cast<size_t>(id)] : 0; }
    bool forcedStage() const { return renderStage_ == RenderStage::Force; }

    void OnLoaded() override;
    static void Reflect(engine::TypeBuilder<OmniTerrain>& t);

private:
    enum class RenderStage : int { Standard = 0, Force, Exceptions };

    void FindFallback(int& id) const;
    int GetSpriteTile(const engine::Sprite* sprite, const engine::Matrix4x4& transform) const;
    int GetSurroundings(engine::Vector3Int location, engine::TilemapAccess& tileMap) const;
    bool HasTileAt(engine::TilemapAccess& tileMap, engine::Vector3Int position) const;
    void UpdateTile(engine::Vector3Int location, engine::TilemapAccess& tileMap, engine::TileData& tileData,
                    int around) const;
    // The edge code of what the neighbour at `offset` shows, or -1 when its picture is no known shape.
    int NeighbourEdges(engine::Vector3Int location, engine::Vector3Int offset, engine::TilemapAccess& tileMap) const;
    const TileProperties& Tile(int id) const;

    std::array<int, 256> tileTable_{};
    std::array<std::array<std::array<int, kTileIDCount>, 5>, 2> fallbackTable_{};
    std::array<int, kTileIDCount> forceTable_{};
    RenderStage renderStage_ = RenderStage::Standard;
};

}  // namespace OrvandiLib::Utils
