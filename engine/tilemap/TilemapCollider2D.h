#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

// The solid cells of the Tilemap on the same object (layer `layer`), merged into closed outlines: one loop
// around each connected region and one around each hole, with straight runs joined into single edges. A
// wheel rolling along a tile floor therefore meets one long edge, never a seam between cells.
//
// A cell is solid when its record's collider type is not None; Sprite counts as the whole cell. Changes to
// the map are picked up at the next fixed step (or by Sync()); only the changed chunks and their neighbours
// have their cell edges recomputed before the outlines are joined again.
class TilemapCollider2D : public Collider2D {
public:
    int layer = 0;

    // Brings the shapes up to date with the map now.
    void Sync();
    // The outlines in use, in cells (before cellSize and offset), for tests.
    const std::vector<std::vector<Vector2>>& outlines() const { return outlines_; }

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    static void Reflect(TypeBuilder<TilemapCollider2D>& t);

protected:
    bool CollectShapes(ColliderShapes& out, std::string& error) const override;

private:
    struct Edge {
        int x0, y0, x1, y1;
        Tilemap::ChunkKey chunk;  // of the cell the side belongs to
    };
    struct Loop {
        std::vector<Edge> edges;
        std::vector<Vector2> corners;
        std::vector<Tilemap::ChunkKey> chunks;  // each chunk it runs through, once
    };
    struct ChunkEdges {
        uint64_t version = 0;
        std::vector<Edge> edges;
    };
    bool Solid(const Tilemap& map, int x, int y) const;
    void ComputeEdges(const Tilemap& map, const Tilemap::ChunkKey& key, const Tilemap::Chunk& chunk, ChunkEdges& out);
    // Re-traces the loops that run through the given chunks (all loops when `all`), keeping the others.
    void JoinOutlines(const std::vector<Tilemap::ChunkKey>& changed, bool all);

    std::unordered_map<Tilemap::ChunkKey, ChunkEdges, Tilemap::ChunkKeyHash> edges_;
    std::vector<Loop> loops_;
    std::vector<std::vector<Vector2>> outlines_;
    uint64_t seenVersion_ = ~0ull;
    bool wanted_ = false;      // enabled by its object
    bool inWorld_ = false;  // handed to the physics world (only while there is something solid)
};

}  // namespace engine
