#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/tilemap/TileData.h"
#include "engine/tilemap/Vector3Int.h"

namespace engine {

class Sprite;
class TileBase;

// A grid of integer cells (x, y, z) holding tile assets. Each painted cell keeps the last record its tile
// gave it (picture, transform, colour, flags, collider type); the renderer and the collider on the same
// object read those records chunk by chunk and rebuild only the chunks whose version moved.
//
// Cell (x, y) covers [x, x + 1) x [y, y + 1) times `cellSize` in the object's own plane; its picture is
// placed at the cell's centre. z is a layer: higher layers draw over lower ones.
//
// `layout` names a hand-written map ("tiles/Level1.tiles.json"), loaded when the object wakes:
//   {"legend": {"#": "tiles/rock/Rock.json", "=": "tiles/brick/Brick.json"},
//    "origin": [x, y],                       the cell of the first character of the bottom row
//    "layers": [{"z": 0, "rows": ["..##..", "######"]}]}     rows from top to bottom
// "." and " " are empty cells. Bad entries (a legend asset that does not load, a character not in the
// legend, a row of another length) are logged with the file and the cell, and the rest of the map loads.
class Tilemap : public Behaviour {
public:
    static constexpr int kChunkShift = 4;
    static constexpr int kChunkSize = 1 << kChunkShift;

    struct Cell {
        TileBase* tile = nullptr;
        TileData data;
    };
    struct ChunkKey {
        int x = 0, y = 0, z = 0;
        bool operator==(const ChunkKey& o) const = default;
    };
    struct ChunkKeyHash {
        size_t operator()(const ChunkKey& k) const {
            uint64_t h = static_cast<uint32_t>(k.x) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<uint32_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= static_cast<uint32_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    struct Chunk {
        std::array<Cell, kChunkSize * kChunkSize> cells;
        int count = 0;         // painted cells
        uint64_t version = 0;  // moves whenever a cell's tile or record changes
    };
    using ChunkMap = std::unordered_map<ChunkKey, Chunk, ChunkKeyHash>;

    Vector2 cellSize{1.0f, 1.0f};
    std::string layout;

    // Paints (or with null erases) a cell the way a designer's brush does: the old and the new tile are
    // asked to refresh it, so neighbours that depend on it change too.
    void SetTile(Vector3Int position, std::shared_ptr<TileBase> tile);
    TileBase* GetTile(Vector3Int position) const {
        Cell* cell = FindCell(position);
        return cell ? cell->tile : nullptr;
    }
    bool HasTile(Vector3Int position) const { return GetTile(position) != nullptr; }
    // The picture the cell currently shows (its last record); null for empty cells.
    const Sprite* GetSprite(Vector3Int position) const;
    // The cell's last record; null for empty cells.
    const TileData* GetCellData(Vector3Int position) const;
    // Recomputes the cell's record from its tile now (nothing for empty cells).
    void RefreshTile(Vector3Int position);
    // Asks every painted cell's tile to refresh it, as painting them all would.
    void RefreshAllTiles();
    void ClearAllTiles();
    int tileCount() const { return tileCount_; }

    // Reads a hand-written map (see above) from text; `file` names it in messages. Cells already painted
    // stay unless the map paints over them. Returns false only when the text is not a map at all.
    bool LoadLayoutText(const std::string& text, const std::string& file);
    bool LoadLayout(const std::string& contentPath);

    // The centre of a cell in the object's own plane.
    Vector2 CellCenter(Vector3Int position) const {
        return {(static_cast<float>(position.x) + 0.5f) * cellSize.x, (static_cast<float>(position.y) + 0.5f) * cellSize.y};
    }
    static ChunkKey ChunkOf(Vector3Int position) {
        return {FloorDiv(position.x), FloorDiv(position.y), position.z};
    }
    static int FloorDiv(int v) { return v >> kChunkShift; }  // arithmetic shift: rounds towards minus infinity
    static int LocalIndex(Vector3Int p) {
        return ((p.y & (kChunkSize - 1)) << kChunkShift) | (p.x & (kChunkSize - 1));
    }
    const ChunkMap& chunks() const { return chunks_; }
    // Moves with every change of any cell.
    uint64_t version() const { return version_; }
    // Painted cells' rectangle (xMin, yMin, xMax + 1, yMax + 1) in cells; false when nothing is painted.
    bool CellBounds(Vector4& bounds) const;

    void Awake() override;
    static void Reflect(TypeBuilder<Tilemap>& t);

private:
    Cell* FindCell(Vector3Int position) const {
        const ChunkKey key = ChunkOf(position);
        if (!cachedChunk_ || !(cachedKey_ == key)) {
            auto it = chunks_.find(key);
            if (it == chunks_.end()) return nullptr;
            cachedKey_ = key;
            cachedChunk_ = const_cast<Chunk*>(&it->second);
        }
        return &cachedChunk_->cells[static_cast<size_t>(LocalIndex(position))];
    }
    void Touch(Chunk& chunk);
    void Place(Vector3Int position, const std::shared_ptr<TileBase>& tile);
    std::string Describe() const;

    ChunkMap chunks_;
    std::vector<std::shared_ptr<TileBase>> palette_;  // keeps the painted assets alive
    int tileCount_ = 0;
    uint64_t version_ = 0;
    std::string source_;  // the layout file the cells came from, for messages
    std::vector<const TileBase*> reportedColliders_;
    mutable ChunkKey cachedKey_{};
    mutable Chunk* cachedChunk_ = nullptr;
};

}  // namespace engine
