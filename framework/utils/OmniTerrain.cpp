/*
 * Picks the picture of a terrain cell from which of its eight neighbours count as terrain too.
 * GetSurroundings packs the neighbours into a mask, kTileTable turns the mask into one of 48
 * shapes, and FindFallback replaces a shape that has no picture. RefreshTile sets renderStage_ and
 * refreshes the cell with its neighbours; GetTileData reads that stage and, in Force, first clears
 * the sides where a neighbour shows a border. OnLoaded prepares the tiles list that these lookups
 * share.
 */
#include "framework/utils/OmniTerrain.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/reflect/Reflect.h"
#include "engine/tilemap/TilemapAccess.h"

namespace OrvandiLib::Utils {
namespace {

// Neighbour mask -> shape. A diagonal counts only with both orthogonal neighbours beside it.
constexpr std::array<int, 256> kTileTable = {
    22, 22, 21, 21, 22, 22, 21, 21, 18, 18, 43, 9,  18, 18, 43, 9,   // 0
    16, 16, 41, 41, 16, 16, 7,  7,  17, 17, 42, 27, 17, 17, 28, 8,   // 16
    22, 22, 21, 21, 22, 22, 21, 21, 18, 18, 43, 9,  18, 18, 43, 9,   // 32
    16, 16, 41, 41, 16, 16, 7,  7,  17, 17, 42, 27, 17, 17, 28, 8,   // 48
    19, 19, 20, 20, 19, 19, 20, 20, 37, 37, 40, 31, 37, 37, 40, 31,  // 64
    35, 35, 38, 38, 35, 35, 29, 29, 36, 36, 39, 47, 36, 36, 46, 30,  // 80
    19, 19, 20, 20, 19, 19, 20, 20, 3,  3,  34, 6,  3,  3,  34, 6,   // 96
    35, 35, 38, 38, 35, 35, 29, 29, 23, 23, 45, 25, 23, 23, 15, 10,  // 112
    22, 22, 21, 21, 22, 22, 21, 21, 18, 18, 43, 9,  18, 18, 43, 9,   // 128
    16, 16, 41, 41, 16, 16, 7,  7,  17, 17, 42, 27, 17, 17, 28, 8,   // 144
    22, 22, 21, 21, 22, 22, 21, 21, 18, 18, 43, 9,  18, 18, 43, 9,   // 160
    16, 16, 41, 41, 16, 16, 7,  7,  17, 17, 42, 27, 17, 17, 28, 8,   // 176
    19, 19, 20, 20, 19, 19, 20, 20, 37, 37, 40, 31, 37, 37, 40, 31,  // 192
    1,  1,  32, 32, 1,  1,  4,  4,  24, 24, 44, 14, 24, 24, 26, 11,  // 208
    19, 19, 20, 20, 19, 19, 20, 20, 3,  3,  34, 6,  3,  3,  34, 6,   // 224
    1,  1,  32, 32, 1,  1,  4,  4,  2,  2,  33, 12, 2,  2,  13, 5,   // 240
};

// Per shape: the fallback for respect None (both priorities), then Horizontal Top, Bottom, Both, Best, then
// Vertical Top, Bottom, Both, Best, and last the edge code (tens: vertical borders 1 left, 2 right, 3 both;
// units: horizontal borders 1 top, 2 bottom, 3 both).
constexpr int kFallbacks[kTileIDCount][10] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},           {2, 2, 2, 2, 2, 2, 2, 2, 2, 11},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 1},           {2, 2, 2, 2, 2, 2, 2, 2, 2, 21},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 10},          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 20},          {4, 4, 4, 4, 4, 4, 4, 4, 4, 12},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 2},           {6, 6, 6, 6, 6, 6, 6, 6, 6, 22},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 0},           {5, 5, 5, 5, 5, 5, 5, 5, 5, 0},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 0},           {5, 5, 5, 5, 5, 5, 5, 5, 5, 0},
    {12, 12, 11, 1, 12, 12, 11, 1, 12, 0},    {13, 13, 10, 3, 13, 13, 10, 3, 13, 0},
    {1, 1, 7, 1, 1, 1, 7, 1, 1, 13},          {2, 2, 8, 2, 2, 2, 8, 2, 2, 3},
    {3, 3, 9, 3, 3, 3, 9, 3, 3, 23},          {2, 2, 2, 2, 2, 2, 2, 2, 2, 31},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 30},          {8, 8, 8, 8, 8, 8, 8, 8, 8, 32},
    {19, 19, 21, 19, 19, 19, 21, 19, 19, 33}, {2, 2, 3, 3, 3, 2, 3, 3, 3, 1},
    {2, 2, 1, 1, 1, 2, 1, 1, 1, 1},           {12, 12, 10, 6, 6, 12, 10, 6, 6, 0},
    {13, 13, 11, 4, 4, 13, 11, 4, 4, 0},      {8, 9, 8, 9, 9, 9, 8, 9, 9, 2},
    {8, 7, 8, 7, 7, 7, 8, 7, 7, 2},           {4, 4, 7, 7, 7, 4, 7, 7, 7, 10},
    {5, 5, 8, 8, 8, 5, 8, 8, 8, 0},           {6, 6, 9, 9, 9, 6, 9, 9, 9, 20},
    {4, 1, 4, 1, 1, 1, 4, 1, 1, 10},          {5, 2, 5, 2, 2, 2, 5, 2, 2, 0},
    {6, 3, 6, 3, 3, 3, 6, 3, 3, 20},          {1, 1, 16, 16, 16, 1, 19, 19, 19, 11},
    {2, 2, 17, 17, 17, 2, 17, 17, 17, 1},     {3, 3, 18, 18, 18, 3, 19, 19, 19, 21},
    {32, 32, 29, 20, 20, 32, 29, 20, 20, 10}, {33, 33, 30, 36, 36, 20, 20, 20, 20, 0},
    {34, 34, 31, 20, 20, 34, 31, 20, 20, 20}, {7, 16, 7, 16, 16, 21, 7, 21, 21, 12},
    {8, 17, 8, 17, 17, 17, 8, 17, 17, 2},     {9, 18, 9, 18, 18, 21, 9, 21, 21, 22},
    {33, 33, 11, 24, 24, 33, 11, 32, 32, 0},  {33, 33, 10, 23, 23, 33, 10, 34, 34, 0},
    {30, 13, 30, 28, 28, 13, 30, 29, 29, 0},  {30, 12, 30, 27, 27, 12, 30, 31, 31, 0},
};

// These values are the bits GetSurroundings assigns by its scan order, and kTileTable is indexed
// by the same bits, so all three must change together.
constexpr int kLeft = 8, kRight = 16, kTop = 2, kBottom = 64;

// Compares column by column: two columns match when the squared length of their difference is
// under 1e-10, so tiny rounding differences pass while an offset of 0.001 (squared 1e-6) does not.
// The negated test makes a NaN count as different.
bool SameColumns(const engine::Matrix4x4& a, const engine::Matrix4x4& b) {
    for (int c = 0; c < 4; ++c) {
        float sum = 0.0f;
        for (int r = 0; r < 4; ++r) {
            const float d = a(r, c) - b(r, c);
            sum += d * d;
        }
        if (!(sum < 1e-10f)) return false;
    }
    return true;
}

}  // namespace

// An id outside 0 to 47 gives "?", so the function can be used in messages about bad ids.
const char* TileIDName(int id) {
    const auto& names = engine::EnumNames<TileID>::names();
    return id >= 0 && id < kTileIDCount ? names[static_cast<size_t>(id)].c_str() : "?";
}

// Unpacks the constant rows into tables indexed by priority, respect and shape. Column 0 serves
// both priorities; the others sit at priority * 4 + respect, so priority 1 with respect 2 reads
// column 6, which for shape 16 holds 7. Column 9, the edge code, goes to forceTable_.
OmniTerrain::OmniTerrain() {
    tileTable_ = kTileTable;
    for (int id = 0; id < kTileIDCount; ++id) {
        for (int priority = 0; priority < 2; ++priority) {
            fallbackTable_[priority][0][id] = kFallbacks[id][0];
            for (int respect = 1; respect < 5; ++respect) {
                fallbackTable_[priority][respect][id] = kFallbacks[id][priority * 4 + respect];
            }
        }
        forceTable_[static_cast<size_t>(id)] = kFallbacks[id][9];
    }
}

// An id outside the list yields a shared default entry instead of failing. The result is a
// reference into tiles, so it must not be kept across a resize of that list.
const TileProperties& OmniTerrain::Tile(int id) const {
    static const TileProperties none;
    return id >= 0 && id < static_cast<int>(tiles.size()) ? tiles[static_cast<size_t>(id)] : none;
}

// With Custom priority the shape's own authored fallback decides and the tables are not consulted.
// Otherwise an id that is no shape gives 0 (Standard), and both settings are clamped so that they
// stay inside the table.
int OmniTerrain::GetFallback(int id) const {
    if (fallbackPriority == FallbackPriority::Custom) return Tile(id).fallback;
    if (id < 0 || id >= kTileIDCount) return 0;
    const int priority = std::clamp(static_cast<int>(fallbackPriority), 0, 1);
    const int respect = std::clamp(static_cast<int>(fallbackRespect), 0, 4);
    return fallbackTable_[static_cast<size_t>(priority)][static_cast<size_t>(respect)][static_cast<size_t>(id)];
}

// Follows fallbacks until a shape has a picture or Standard is reached, and changes id in place.
// Standard ends the search even without a picture. If shapes 22, 19, 2 and 5 have none and respect
// is None, 22 goes to 19, 2, 5 and then 0.
void OmniTerrain::FindFallback(int& id) const {
    int steps = 0;
    while (id != static_cast<int>(TileID::Standard) && !Tile(id).sprite) {
        id = GetFallback(id);
        // Authored fallbacks can form a loop, such as 3 to 4 and back to 3; the eleventh step ends
        // it, leaving id at the shape reached.
        if (++steps == 11) {
            engine::Log::Error("Broken Tile: " + std::to_string(id));
            return;
        }
    }
}

// Finds the shape that shows a given picture, either as its main one or as a variation, under a
// matching transform. When several shapes share the picture the lowest index wins; -1 means none
// does.
int OmniTerrain::GetSpriteTile(const engine::Sprite* sprite, const engine::Matrix4x4& transform) const {
    for (size_t i = 0; i < tiles.size(); ++i) {
        const TileProperties& t = tiles[i];
        if (!SameColumns(t.transform, transform)) continue;
        if (t.sprite.get() == sprite) return static_cast<int>(i);
        for (const TileVariation& v : t.variations) {
            if (v.sprite.get() == sprite) return static_cast<int>(i);
        }
    }
    return -1;
}

// Terrain here means this very asset or one listed in allowedTiles, so different terrain assets
// can join without borders between them. An empty cell does not count.
bool OmniTerrain::HasTileAt(engine::TilemapAccess& tileMap, engine::Vector3Int position) const {
    const engine::TileBase* tile = tileMap.GetTile(position);
    if (!tile) return false;
    if (tile == this) return true;
    for (const auto& allowed : allowedTiles) {
        if (allowed.get() == tile) return true;
    }
    return false;
}

// Scans from the top row down and from left to right, skipping the centre without using up a bit:
// top-left is 1, top 2, top-right 4, left 8, right 16, bottom-left 32, bottom 64 and bottom-right
// 128. Neighbours to the left and right alone give 8 + 16 = 24.
int OmniTerrain::GetSurroundings(engine::Vector3Int location, engine::TilemapAccess& tileMap) const {
    int mask = 0, bit = 0;
    for (int dy = 1; dy >= -1; --dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            if (HasTileAt(tileMap, location + engine::Vector3Int{dx, dy, 0})) mask |= 1 << bit;
            ++bit;
        }
    }
    return mask;
}

// Works from the picture the neighbour currently shows, not from its mask, so the result depends
// on what earlier refreshes put there. Returns -1 when that picture belongs to no shape found
// here, which callers must test before splitting the code into digits.
int OmniTerrain::NeighbourEdges(engine::Vector3Int location, engine::Vector3Int offset,
                                engine::TilemapAccess& tileMap) const {
    int id = GetSpriteTile(tileMap.GetSprite(location + offset), engine::Matrix4x4::identity());
    if (id < 0) return -1;
    FindFallback(id);
    return EdgeCode(id);
}

void OmniTerrain::GetTileData(engine::Vector3Int location, engine::TilemapAccess& tileMap,
                              engine::TileData& tileData) {
    int around = GetSurroundings(location, tileMap);
    if (renderStage_ == RenderStage::Force) {
        // A neighbour showing its border towards this cell leaves this side open. A neighbour whose picture
        // is no shape of this asset (another asset's, say) keeps its bit.
        if (forceHorizontal) {
            // Example: mask 24 would pick shape 17, open on both sides. If the left neighbour
            // shows shape 18, whose code 23 has a right border (23 / 10 = 2), bit 8 is cleared;
            // mask 16 then picks shape 16, which has a left border of its own.
            if (around & kLeft) {
                int c = NeighbourEdges(location, {-1, 0, 0}, tileMap);
                if (c >= 0 && (c / 10 == 2 || c / 10 == 3)) around &= ~kLeft;
            }
            if (around & kRight) {
                int c = NeighbourEdges(location, {1, 0, 0}, tileMap);
                if (c >= 0 && (c / 10 == 1 || c / 10 == 3)) around &= ~kRight;
            }
        }
        if (forceVertical) {
            // The units digit holds the horizontal borders, so the neighbour above closes this
            // side with a bottom border (2 or 3), and the one below with a top border (1 or 3).
            if (around & kTop) {
                int c = NeighbourEdges(location, {0, 1, 0}, tileMap);
                if (c >= 0 && (c % 10 == 2 || c % 10 == 3)) around &= ~kTop;
            }
            if (around & kBottom) {
                int c = NeighbourEdges(location, {0, -1, 0}, tileMap);
                if (c >= 0 && (c % 10 == 1 || c % 10 == 3)) around &= ~kBottom;
            }
        }
    }
    UpdateTile(location, tileMap, tileData, around);
}

void OmniTerrain::UpdateTile(engine::Vector3Int location, engine::TilemapAccess& tileMap, engine::TileData& tileData,
                             int around) const {
    // For a cell that is not terrain, tileData is left exactly as the caller passed it.
    if (!HasTileAt(tileMap, location)) return;
    int id = tileTable_[static_cast<size_t>(around & 255)];
    FindFallback(id);
    const TileProperties& p = Tile(id);
    tileData.sprite = p.sprite;
    tileData.transform = p.transform;
    tileData.color = baseColor;
    tileData.flags = engine::TileFlags::LockAll;
    // A shape's own collider setting wins over the asset-wide one. Its values lie one above the
    // engine's because Standard takes the first place, hence the - 1.
    tileData.colliderType = p.collider != ColliderType::Standard
                                ? static_cast<engine::TileColliderType>(static_cast<int>(p.collider) - 1)
                                : colliderType;
    if (!p.variations.empty()) {
        const float r = engine::Random::value();
        float s = 0.0f;
        // Chances are percentages added up in list order. With chances 20 and 30, a draw of 0.1
        // takes the first variation, 0.4 the second, and 0.6 keeps the main picture. Each call
        // draws again, so a refresh can change the picture.
        for (const TileVariation& v : p.variations) {
            s += v.chance / 100.0f;
            if (r < s) {
                tileData.sprite = v.sprite;
                break;
            }
        }
    }
}

void OmniTerrain::RefreshTile(engine::Vector3Int location, engine::TilemapAccess& tileMap) {
    // The Force passes read the pictures neighbours show, so the Standard pass has to come first;
    // the second Force pass can then react to pictures changed by the first.
    const int passes = fallbackForce != FallbackForce::None ? 3 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // Set before the cells are refreshed, as GetTileData reads it. The last pass's value
        // remains after the return.
        renderStage_ = pass == 0 ? RenderStage::Standard : RenderStage::Force;
        // The neighbours are refreshed too, because a change in this cell alters a bit in each of
        // their masks.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const engine::Vector3Int cell = location + engine::Vector3Int{dx, dy, 0};
                if (HasTileAt(tileMap, cell)) tileMap.RefreshTile(cell);
            }
        }
    }
}

void OmniTerrain::OnLoaded() {
    const std::string file = assetPath().empty() ? name() : assetPath();
    // The length is settled before the loop below, which indexes all 48 entries. The messages
    // quote the old size, so they come before the resize: 40 entries report shapes 40 to 47.
    if (tiles.size() < static_cast<size_t>(kTileIDCount)) {
        engine::Log::Error(file + ": tiles has " + std::to_string(tiles.size()) + " entries, not 48; shapes " +
                           std::to_string(tiles.size()) + " to 47 have no picture and use their fallbacks");
        tiles.resize(static_cast<size_t>(kTileIDCount));
    } else if (tiles.size() > static_cast<size_t>(kTileIDCount)) {
        engine::Log::Error(file + ": tiles has " + std::to_string(tiles.size()) +
                           " entries, not 48; the entries after 47 are ignored");
        tiles.resize(static_cast<size_t>(kTileIDCount));
    }
    for (int id = 0; id < kTileIDCount; ++id) {
        TileProperties& t = tiles[static_cast<size_t>(id)];
        // A picture whose file is missing loads empty; dropping it lets the shape fall back to one that shows.
        if (t.sprite && t.sprite->empty()) {
            engine::Log::Error(file + ": tiles[" + std::to_string(id) + "] (" + TileIDName(id) + "): the picture " +
                               t.sprite->assetPath() + " is missing; the shape uses its fallback");
            t.sprite.reset();
        }
        // Replacing a bad index with 0 keeps every step of a Custom fallback chain on a real
        // shape.
        if (t.fallback < 0 || t.fallback >= kTileIDCount) {
            engine::Log::Error(file + ": tiles[" + std::to_string(id) + "] (" + TileIDName(id) + "): fallback " +
                               std::to_string(t.fallback) + " is no shape; Standard is used");
            t.fallback = 0;
        }
    }
    renderStage_ = RenderStage::Standard;
}

// The lookup tables and renderStage_ are not registered: the constructor fills the tables, and
// OnLoaded resets the stage.
void OmniTerrain::Reflect(engine::TypeBuilder<OmniTerrain>& t) {
    t.Base<engine::TileBase>()
        .Field("tiles", &OmniTerrain::tiles)
        .Field("baseColor", &OmniTerrain::baseColor)
        .Field("allowedTiles", &OmniTerrain::allowedTiles)
        .Field("colliderType", &OmniTerrain::colliderType)
        .Field("fallbackRespect", &OmniTerrain::fallbackRespect)
        .Field("fallbackForce", &OmniTerrain::fallbackForce)
        .Field("fallbackPriority", &OmniTerrain::fallbackPriority)
        .Field("forceHorizontal", &OmniTerrain::forceHorizontal)
        .Field("forceVertical", &OmniTerrain::forceVertical);
}

}  // namespace OrvandiLib::Utils
