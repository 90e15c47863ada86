#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

// The solid cells of the Tilemap on the same object (layer `layer`), merged into outlines: one around each
// connected region and one around each hole, straight runs of cell sides joined into single edges. Each
// chunk holds the stretches of outline along its own cells' sides as one-sided chains that know the outline's
// next point on either side (an outline inside one chunk is a single loop), so a wheel rolling along a tile
// floor meets no seam, between cells or between chunks.
//
// A cell is solid when its record's collider type is not None; Sprite counts as the whole cell. Changes to
// the map are picked up at the next fixed step (or by Sync()). A repaint re-traces the changed chunks and
// their eight neighbours (whose border sides and joins depend on them) and remakes the fixtures of those
// whose pieces came out different; the rest of the map keeps its fixtures.
class TilemapCollider2D : public Collider2D {
public:
    int layer = 0;

    // Brings the shapes up to date with the map now.
    void Sync();
    // The whole outlines (the pieces joined again), corners only, in cells before cellSize and offset; for
    // tests.
    const std::vector<std::vector<Vector2>>& outlines() const;
    // Chunks whose fixtures the last Sync remade, for tests and benchmarks.
    int lastRebuiltChunks() const { return lastRebuiltChunks_; }

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    static void Reflect(TypeBuilder<TilemapCollider2D>& t);

protected:
    bool CollectShapes(ColliderShapes& out, std::string& error) const override;

private:
    // A stretch of outline in cells, solid on its left. Open pieces end where the outline passes into
    // another chunk; `before` and `after` are the outline's points on either side of them.
    struct Piece {
        std::vector<Vector2> points;
        Vector2 before, after;
        bool closed = false;
        bool operator==(const Piece& o) const = default;
    };
    struct ChunkPieces {
        uint64_t version = 0;
        std::vector<Piece> pieces;
    };
    static uint64_t GroupOf(const Tilemap::ChunkKey& key);
    // The pieces along the sides of one chunk's solid cells (none for a chunk missing from the map).
    void Trace(const Tilemap& map, const Tilemap::ChunkKey& key, std::vector<Piece>& out) const;
    void AddShapes(const Tilemap& map, const Tilemap::ChunkKey& key, const std::vector<Piece>& pieces,
                   ColliderShapes& out) const;

    std::unordered_map<Tilemap::ChunkKey, ChunkPieces, Tilemap::ChunkKeyHash> chunks_;
    size_t pieceCount_ = 0;
    mutable std::vector<std::vector<Vector2>> outlines_;
    mutable bool outlinesStale_ = true;
    uint64_t seenVersion_ = ~0ull;
    int lastRebuiltChunks_ = 0;
    bool wanted_ = false;   // enabled by its object
    bool inWorld_ = false;  // handed to the physics world (only while there is something solid)
};

}  // namespace engine
