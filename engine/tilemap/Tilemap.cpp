/*
 * Stores tiles in 16 x 16 chunks and derives each painted cell's record from its tile. Place
 * changes which tile a cell holds and resets its record, so a refresh has to follow: SetTile does
 * it around one cell, LoadLayoutText once for the whole map. Place and RefreshTile both end in
 * Touch, which lets readers spot changed chunks by version. Loading logs bad entries and carries
 * on, and gives up only without a JSON object, a legend or rows.
 */
#include "engine/tilemap/Tilemap.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/storage/SafeFile.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/TilemapAccess.h"

namespace engine {
namespace {

std::string CellText(Vector3Int p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

}  // namespace

const Sprite* TilemapAccess::GetSprite(Vector3Int position) const { return map_.GetSprite(position); }
void TilemapAccess::RefreshTile(Vector3Int position) { map_.RefreshTile(position); }

// The tile is checked as well as the cell, because an empty cell in an existing chunk is found
// too.
const Sprite* Tilemap::GetSprite(Vector3Int position) const {
    Cell* cell = FindCell(position);
    return cell && cell->tile ? cell->data.sprite.get() : nullptr;
}

// The pointer leads into the chunk's own storage. Adding chunks does not move it, the next refresh
// of the cell overwrites what it shows, and ClearAllTiles ends its life.
const TileData* Tilemap::GetCellData(Vector3Int position) const {
    Cell* cell = FindCell(position);
    return cell && cell->tile ? &cell->data : nullptr;
}

// Chunks draw from the map's one counter, so two changes never share a number: with the map at 7,
// the touched chunk and the map both become 8.
void Tilemap::Touch(Chunk& chunk) {
    chunk.version = ++version_;
}

// Changes the cell without asking any tile to refresh. Only painting creates a chunk; erasing
// where there is none has nothing to do.
void Tilemap::Place(Vector3Int position, const std::shared_ptr<TileBase>& tile) {
    ChunkKey key = ChunkOf(position);
    Chunk* chunk = nullptr;
    if (tile) {
        chunk = &chunks_[key];
    } else {
        auto it = chunks_.find(key);
        if (it == chunks_.end()) return;
        chunk = &it->second;
    }
    Cell& cell = chunk->cells[static_cast<size_t>(LocalIndex(position))];
    if (cell.tile == tile.get()) return;
    // Cells hold raw pointers, so the palette must own the asset before a cell points at it.
    if (tile && std::find(palette_.begin(), palette_.end(), tile) == palette_.end()) palette_.push_back(tile);
    // Painting an empty cell adds one and erasing a painted one takes one away; swapping one tile
    // for another changes neither count. The early return above ensures that an erased cell was
    // painted.
    if (!cell.tile) ++chunk->count, ++tileCount_;
    if (!tile) --chunk->count, --tileCount_;
    cell.tile = tile.get();
    // Drops the former tile's picture and flags, so the cell shows defaults until it is refreshed.
    cell.data = TileData{};
    Touch(*chunk);
}

void Tilemap::SetTile(Vector3Int position, std::shared_ptr<TileBase> tile) {
    TileBase* old = GetTile(position);
    if (old == tile.get()) return;
    // The old asset may be freed with its last cell; hold it while it refreshes the neighbourhood.
    std::shared_ptr<TileBase> keep;
    for (const auto& p : palette_) {
        if (p.get() == old) keep = p;
    }
    // Comes before both refreshes, so that the old and the new tile see the neighbourhood as it
    // now is.
    Place(position, tile);
    TilemapAccess access(*this);
    // The cell no longer holds the old tile. On an erase, refreshing that cell stops at once, but
    // an override can still refresh neighbours that depended on it.
    if (old) old->RefreshTile(position, access);
    if (tile) tile->RefreshTile(position, access);
}

void Tilemap::RefreshTile(Vector3Int position) {
    ChunkKey key = ChunkOf(position);
    auto it = chunks_.find(key);
    if (it == chunks_.end()) return;
    Cell& cell = it->second.cells[static_cast<size_t>(LocalIndex(position))];
    if (!cell.tile) return;
    // Filled apart from the cell, which keeps its former record, readable through the map, until
    // GetTileData has returned.
    TileData data;
    TilemapAccess access(*this);
    cell.tile->GetTileData(position, access, data);
    // An enum with a fixed int type can hold any int, such as 3, so the value is checked before
    // others read it.
    int collider = static_cast<int>(data.colliderType);
    if (collider < 0 || collider > 2) {
        // One message per tile asset, however many cells it covers or how often they refresh.
        if (std::find(reportedColliders_.begin(), reportedColliders_.end(), cell.tile) == reportedColliders_.end()) {
            reportedColliders_.push_back(cell.tile);
            Log::Error(Describe() + ": cell " + CellText(position) + ": the tile " + cell.tile->name() +
                       " gives collider type " + std::to_string(collider) +
                       ", which is none of None 0, Sprite 1, Grid 2; its cells get no collider");
        }
        data.colliderType = TileColliderType::None;
    }
    cell.data = std::move(data);
    Touch(it->second);
}

void Tilemap::RefreshAllTiles() {
    // Cells are gathered first because the hash map has no dependable order, and because tiles
    // called during the refresh should not run inside a walk over the chunks.
    std::vector<std::pair<Vector3Int, TileBase*>> cells;
    cells.reserve(static_cast<size_t>(tileCount_));
    for (auto& [key, chunk] : chunks_) {
        if (chunk.count == 0) continue;
        for (int i = 0; i < kChunkSize * kChunkSize; ++i) {
            const Cell& c = chunk.cells[static_cast<size_t>(i)];
            if (!c.tile) continue;
            // Undoes ChunkOf and LocalIndex: chunk x -1 with index 35 is column 3, row 2 of the
            // chunk, so x = -16 + 3 = -13.
            cells.push_back({{key.x * kChunkSize + i % kChunkSize, key.y * kChunkSize + i / kChunkSize, key.z}, c.tile});
        }
    }
    // Row by row from the bottom, as a designer's strokes would go, so that repeated runs agree.
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        if (a.first.z != b.first.z) return a.first.z < b.first.z;
        if (a.first.y != b.first.y) return a.first.y < b.first.y;
        return a.first.x < b.first.x;
    });
    TilemapAccess access(*this);
    for (auto& [pos, tile] : cells) {
        // With every cell in place, a tile whose look depends only on the map gets the same record from
        // one request as from the many a cell-by-cell refresh would make.
        if (tile->DependsOnlyOnMap()) RefreshTile(pos);
        else tile->RefreshTile(pos, access);
    }
}

void Tilemap::ClearAllTiles() {
    chunks_.clear();
    // The cached pointer leads into the chunks just destroyed; left in place, the next FindCell
    // could follow it.
    cachedChunk_ = nullptr;
    palette_.clear();
    tileCount_ = 0;
    // The counter goes on rather than back to 0, so a chunk painted again at the same key gets a
    // version no reader has seen.
    ++version_;
}

bool Tilemap::CellBounds(Vector4& bounds) const {
    bool any = false;
    for (const auto& [key, chunk] : chunks_) {
        // Erasing leaves the chunk in the map with a count of 0, and such a chunk must not widen
        // the bounds.
        if (chunk.count == 0) continue;
        float x0 = static_cast<float>(key.x * kChunkSize), y0 = static_cast<float>(key.y * kChunkSize);
        Vector4 b{x0, y0, x0 + kChunkSize, y0 + kChunkSize};
        if (!any) {
            bounds = b;
            any = true;
        } else {
            bounds = {std::min(bounds.x, b.x), std::min(bounds.y, b.y), std::max(bounds.z, b.z), std::max(bounds.w, b.w)};
        }
    }
    return any;
}

// Names the map in messages: the layout file once one has been given, otherwise the object's path.
std::string Tilemap::Describe() const {
    if (!source_.empty()) return source_;
    return gameObject() ? gameObject()->path() : std::string("Tilemap");
}

bool Tilemap::LoadLayout(const std::string& contentPath) {
    auto text = ReadWholeFile(AssetDatabase::FullPath(contentPath));
    if (!text) {
        Log::Error(contentPath + ": the tile map is missing or cannot be read; " + Describe() + " stays empty");
        return false;
    }
    return LoadLayoutText(*text, contentPath);
}

bool Tilemap::LoadLayoutText(const std::string& text, const std::string& file) {
    source_ = file;
    // With exceptions turned off, malformed text gives a discarded value, which the next check
    // catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error(file + ": not a tile map (expected a JSON object with \"legend\" and \"layers\")");
        return false;
    }
    std::unordered_map<char, std::shared_ptr<TileBase>> legend;
    std::unordered_map<char, std::string> legendErrors;  // reported with the first cell that uses them
    std::vector<char> unknownReported;
    if (j.contains("legend") && j["legend"].is_object()) {
        for (auto& [key, value] : j["legend"].items()) {
            // The length is counted in bytes and rows are read byte by byte too, so a character
            // that takes several bytes in UTF-8 is refused.
            if (key.size() != 1 || key[0] == '.' || key[0] == ' ') {
                Log::Error(file + ": legend \"" + key + "\": a legend key is one character other than \".\" and \" \"");
                continue;
            }
            std::string error;
            std::shared_ptr<TileBase> tile;
            if (value.is_string()) {
                auto asset = LoadAssetChecked(value.get<std::string>(), typeid(TileBase), &error);
                tile = std::dynamic_pointer_cast<TileBase>(asset);
                if (asset && !tile) error = value.get<std::string>() + ": is not a tile asset";
            } else {
                error = "expected the path of a tile asset";
            }
            if (!tile) {
                // The null entry keeps the character known, so its cells lead to this asset's
                // error instead of "not in the legend".
                legend[key[0]] = nullptr;
                legendErrors[key[0]] = "legend \"" + key + "\": " + error + "; its cells stay empty";
                continue;
            }
            legend[key[0]] = tile;
        }
    } else {
        Log::Error(file + ": \"legend\" must map characters to tile assets; nothing is painted");
        return false;
    }
    int originX = 0, originY = 0;
    if (j.contains("origin")) {
        const auto& o = j["origin"];
        if (o.is_array() && o.size() == 2 && o[0].is_number_integer() && o[1].is_number_integer()) {
            originX = o[0].get<int>();
            originY = o[1].get<int>();
        } else {
            Log::Error(file + ": \"origin\" must be two whole numbers [x, y]; [0, 0] is used");
        }
    }
    // Points at the row arrays inside j, which outlives the loop below, so no rows are copied.
    std::vector<std::pair<int, const nlohmann::json*>> layers;
    nlohmann::json single;
    if (j.contains("layers") && j["layers"].is_array()) {
        for (size_t i = 0; i < j["layers"].size(); ++i) {
            const auto& l = j["layers"][i];
            if (!l.is_object() || !l.contains("rows") || !l["rows"].is_array()) {
                Log::Error(file + ": layers[" + std::to_string(i) + "] needs \"rows\", a list of strings; skipped");
                continue;
            }
            int z = l.contains("z") && l["z"].is_number_integer() ? l["z"].get<int>() : 0;
            layers.push_back({z, &l["rows"]});
        }
    } else if (j.contains("rows") && j["rows"].is_array()) {
        layers.push_back({0, &j["rows"]});
    } else {
        Log::Error(file + ": a tile map needs \"layers\" (or \"rows\"); nothing is painted");
        return false;
    }
    // Layers are painted in the order listed; where two share a z, the later one's tiles replace
    // the earlier one's.
    for (auto& [z, rowsPtr] : layers) {
        const auto& rows = *rowsPtr;
        const int height = static_cast<int>(rows.size());
        size_t width = 0;
        for (int r = 0; r < height; ++r) {
            // The first row is the top one and y grows upwards: with origin y 10 and three rows,
            // they land on y 12, 11 and 10.
            int y = originY + (height - 1 - r);
            if (!rows[static_cast<size_t>(r)].is_string()) {
                Log::Error(file + ": row " + std::to_string(r + 1) + " (cell " + CellText({originX, y, z}) +
                           ") is not a string; skipped");
                continue;
            }
            const std::string row = rows[static_cast<size_t>(r)].get<std::string>();
            if (r == 0) width = row.size();
            else if (row.size() != width) {
                Log::Error(file + ": row " + std::to_string(r + 1) + " (cell " + CellText({originX, y, z}) + ") has " +
                           std::to_string(row.size()) + " characters, the first row " + std::to_string(width) +
                           "; it is read as written");
            }
            for (size_t c = 0; c < row.size(); ++c) {
                char ch = row[c];
                // Skipped rather than erased, so a cell painted earlier shows through.
                if (ch == '.' || ch == ' ') continue;
                Vector3Int pos{originX + static_cast<int>(c), y, z};
                auto it = legend.find(ch);
                if (it == legend.end()) {
                    if (std::find(unknownReported.begin(), unknownReported.end(), ch) == unknownReported.end()) {
                        unknownReported.push_back(ch);
                        Log::Error(file + ": cell " + CellText(pos) + ": \"" + std::string(1, ch) +
                                   "\" is not in the legend; such cells stay empty");
                    }
                    continue;
                }
                if (it->second) {
                    // Place instead of SetTile: tiles that look at their neighbours would
                    // otherwise be asked while the map is half painted.
                    Place(pos, it->second);
                } else if (auto e = legendErrors.find(ch); e != legendErrors.end()) {
                    Log::Error(file + ": cell " + CellText(pos) + ": " + e->second);
                    // Removing the entry keeps later cells with this character quiet.
                    legendErrors.erase(e);
                }
            }
        }
    }
    // What is left belongs to legend entries that no cell used; they are reported without a cell.
    for (auto& [ch, error] : legendErrors) Log::Error(file + ": " + error);
    // Covers all painted cells, including those from before this load, since new neighbours may
    // change them.
    RefreshAllTiles();
    return true;
}

// A failed load is only logged; the object wakes all the same.
void Tilemap::Awake() {
    if (!layout.empty()) LoadLayout(layout);
}

void Tilemap::Reflect(TypeBuilder<Tilemap>& t) {
    t.Field("cellSize", &Tilemap::cellSize).Field("layout", &Tilemap::layout);
}

}  // namespace engine
