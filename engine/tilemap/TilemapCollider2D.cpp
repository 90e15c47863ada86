#include "engine/tilemap/TilemapCollider2D.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/reflect/Reflect.h"

namespace engine {
namespace {

using ChunkKey = Tilemap::ChunkKey;
constexpr int kN = Tilemap::kChunkSize;
constexpr int kDX[4] = {1, 0, -1, 0};  // a cell side's direction: +x, +y, -x, -y
constexpr int kDY[4] = {0, 1, 0, -1};

bool KeyLess(const ChunkKey& a, const ChunkKey& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
}

// Which cells of a chunk are solid, with the ring of cells around it from its neighbours; cells by local
// coordinates -1 .. kN.
class SolidGrid {
public:
    SolidGrid(const Tilemap& map, const ChunkKey& key) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                auto it = map.chunks().find({key.x + dx, key.y + dy, key.z});
                if (it == map.chunks().end() || it->second.count == 0) continue;
                // The part of that chunk which falls inside the ring.
                const int x0 = dx < 0 ? kN - 1 : 0, x1 = dx > 0 ? 1 : kN;
                const int y0 = dy < 0 ? kN - 1 : 0, y1 = dy > 0 ? 1 : kN;
                for (int y = y0; y < y1; ++y) {
                    for (int x = x0; x < x1; ++x) {
                        const Tilemap::Cell& c = it->second.cells[static_cast<size_t>(y * kN + x)];
                        const bool solid = c.tile && c.data.colliderType != TileColliderType::None;
                        cells_[Index(x + dx * kN, y + dy * kN)] = solid ? 1 : 0;
                    }
                }
            }
        }
    }
    bool operator()(int x, int y) const { return cells_[Index(x, y)] != 0; }
    // The cells on the left and on the right of the side leaving vertex (vx, vy) in direction d.
    static void SidesOf(int vx, int vy, int d, int& lx, int& ly, int& rx, int& ry) {
        switch (d) {
            case 0: lx = vx, ly = vy, rx = vx, ry = vy - 1; break;
            case 1: lx = vx - 1, ly = vy, rx = vx, ry = vy; break;
            case 2: lx = vx - 1, ly = vy - 1, rx = vx - 1, ry = vy; break;
            default: lx = vx, ly = vy - 1, rx = vx - 1, ry = vy - 1; break;
        }
    }
    // Whether the outline has a side leaving (vx, vy) in direction d: solid on its left, open on its right.
    bool Side(int vx, int vy, int d) const {
        int lx, ly, rx, ry;
        SidesOf(vx, vy, d, lx, ly, rx, ry);
        return (*this)(lx, ly) && !(*this)(rx, ry);
    }
    // The side the outline takes after arriving at (vx, vy) in direction d. Where two regions touch at a
    // corner, turning left keeps to the region being walked round.
    int Next(int vx, int vy, int d) const {
        for (int e : {(d + 1) & 3, d, (d + 3) & 3}) {
            if (Side(vx, vy, e)) return e;
        }
        return -1;
    }
    // The direction of the side the outline arrives by before leaving (vx, vy) in direction d.
    int Previous(int vx, int vy, int d) const {
        for (int f : {(d + 3) & 3, d, (d + 1) & 3}) {
            if (Side(vx - kDX[f], vy - kDY[f], f) && Next(vx, vy, f) == d) return f;
        }
        return -1;
    }

private:
    static size_t Index(int x, int y) { return static_cast<size_t>((y + 1) * (kN + 2) + x + 1); }
    std::array<uint8_t, (kN + 2) * (kN + 2)> cells_{};
};

}  // namespace

uint64_t TilemapCollider2D::GroupOf(const ChunkKey& key) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(key.x)) << 32) | static_cast<uint32_t>(key.y);
}

void TilemapCollider2D::Trace(const Tilemap& map, const ChunkKey& key, std::vector<Piece>& out) const {
    out.clear();
    auto found = map.chunks().find(key);
    if (found == map.chunks().end() || found->second.count == 0) return;
    const SolidGrid solid(map, key);
    struct Side {
        int x, y, d;  // start vertex (local, 0 .. kN) and direction
    };
    std::vector<Side> sides;
    constexpr int kVertices = kN + 1;
    std::array<int, kVertices * kVertices * 4> slot;
    slot.fill(-1);
    auto slotOf = [](int x, int y, int d) { return static_cast<size_t>(((y * kVertices) + x) * 4 + d); };
    auto add = [&](int x, int y, int d) {
        slot[slotOf(x, y, d)] = static_cast<int>(sides.size());
        sides.push_back({x, y, d});
    };
    for (int y = 0; y < kN; ++y) {
        for (int x = 0; x < kN; ++x) {
            if (!solid(x, y)) continue;
            // Each open side, directed with the solid cell on its left.
            if (!solid(x, y - 1)) add(x, y, 0);
            if (!solid(x + 1, y)) add(x + 1, y, 1);
            if (!solid(x, y + 1)) add(x + 1, y + 1, 2);
            if (!solid(x - 1, y)) add(x, y + 1, 3);
        }
    }
    const size_t m = sides.size();
    if (m == 0) return;
    // Each side's successor on the outline: a side of this chunk (next >= 0) or the direction it leaves by.
    std::vector<int> next(m, -1), leaveDir(m, -1);
    std::vector<char> hasPrevious(m, 0), used(m, 0);
    for (size_t i = 0; i < m; ++i) {
        const Side& s = sides[i];
        const int ex = s.x + kDX[s.d], ey = s.y + kDY[s.d];
        const int e = solid.Next(ex, ey, s.d);
        leaveDir[i] = e;
        if (e < 0) continue;
        int lx, ly, rx, ry;
        SolidGrid::SidesOf(ex, ey, e, lx, ly, rx, ry);
        if (lx < 0 || ly < 0 || lx >= kN || ly >= kN) continue;  // the side belongs to a neighbour
        const int j = slot[slotOf(ex, ey, e)];
        next[i] = j;
        if (j >= 0) hasPrevious[static_cast<size_t>(j)] = 1;
    }
    const float ox = static_cast<float>(key.x * kN), oy = static_cast<float>(key.y * kN);
    auto point = [&](int x, int y) { return Vector2{ox + static_cast<float>(x), oy + static_cast<float>(y)}; };
    // Stretches that come in from a neighbour and leave into one, then the loops that stay inside.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t start = 0; start < m; ++start) {
            if (used[start] || (pass == 0 && hasPrevious[start])) continue;
            Piece piece;
            piece.closed = pass == 1;
            // A loop's first point is a corner only where it turns from the side that closes it.
            const Side& first = sides[start];
            int current = static_cast<int>(start), last = current;
            int lastDir = piece.closed ? solid.Previous(first.x, first.y, first.d) : -1;
            while (current >= 0 && !used[static_cast<size_t>(current)]) {
                used[static_cast<size_t>(current)] = 1;
                const Side& s = sides[static_cast<size_t>(current)];
                // Corners only: a straight run of cell sides is one edge.
                if (s.d != lastDir) piece.points.push_back(point(s.x, s.y));
                lastDir = s.d;
                last = current;
                current = next[static_cast<size_t>(current)];
            }
            if (piece.closed) {
                if (piece.points.size() >= 3) out.push_back(std::move(piece));
                continue;
            }
            const Side& end = sides[static_cast<size_t>(last)];
            const int before = solid.Previous(first.x, first.y, first.d);
            const int after = leaveDir[static_cast<size_t>(last)];
            if (before < 0 || after < 0) continue;  // cannot happen on a closed outline
            piece.points.push_back(point(end.x + kDX[end.d], end.y + kDY[end.d]));
            piece.before = piece.points.front() - Vector2{static_cast<float>(kDX[before]), static_cast<float>(kDY[before])};
            piece.after = piece.points.back() + Vector2{static_cast<float>(kDX[after]), static_cast<float>(kDY[after])};
            out.push_back(std::move(piece));
        }
    }
}

void TilemapCollider2D::AddShapes(const Tilemap& map, const ChunkKey& key, const std::vector<Piece>& pieces,
                                  ColliderShapes& out) const {
    const Vector2 size = map.cellSize, shift = offset();
    auto place = [&](Vector2 p) { return Vector2{p.x * size.x, p.y * size.y} + shift; };
    // A cell size of mixed sign mirrors the map, which turns the solid side over.
    const bool mirrored = size.x * size.y < 0.0f;
    for (const Piece& piece : pieces) {
        ColliderShapes::Piece shape;
        shape.closed = piece.closed;
        shape.group = GroupOf(key);
        shape.points.reserve(piece.points.size());
        for (Vector2 p : piece.points) shape.points.push_back(place(p));
        shape.before = place(piece.before);
        shape.after = place(piece.after);
        if (mirrored) {
            std::reverse(shape.points.begin(), shape.points.end());
            std::swap(shape.before, shape.after);
        }
        out.pieces.push_back(std::move(shape));
    }
}

void TilemapCollider2D::Sync() {
    Tilemap* map = GetComponent<Tilemap>();
    if (!map) return;
    lastRebuiltChunks_ = 0;
    if (map->version() != seenVersion_) {
        seenVersion_ = map->version();
        // A chunk's border sides and the joins of its pieces depend on the cells just across its borders
        // and corners, so its eight neighbours are traced again with it.
        std::vector<ChunkKey> redo;
        auto around = [&](const ChunkKey& key) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) redo.push_back({key.x + dx, key.y + dy, key.z});
            }
        };
        for (const auto& [key, chunk] : map->chunks()) {
            if (key.z != layer) continue;
            auto it = chunks_.find(key);
            if (it == chunks_.end() ? chunk.count > 0 : it->second.version != chunk.version) around(key);
        }
        for (const auto& [key, traced] : chunks_) {
            if (!map->chunks().count(key)) around(key);
        }
        std::sort(redo.begin(), redo.end(), KeyLess);
        redo.erase(std::unique(redo.begin(), redo.end()), redo.end());
        std::vector<uint64_t> groups;
        ColliderShapes changed;
        std::vector<Piece> pieces;
        for (const ChunkKey& key : redo) {
            auto inMap = map->chunks().find(key);
            auto it = chunks_.find(key);
            if (inMap == map->chunks().end() && it == chunks_.end()) continue;
            Trace(*map, key, pieces);
            if (it == chunks_.end()) it = chunks_.emplace(key, ChunkPieces{}).first;
            it->second.version = inMap != map->chunks().end() ? inMap->second.version : 0;
            if (it->second.pieces != pieces) {
                pieceCount_ = pieceCount_ - it->second.pieces.size() + pieces.size();
                groups.push_back(GroupOf(key));
                AddShapes(*map, key, pieces, changed);
                std::swap(it->second.pieces, pieces);
            }
            if (inMap == map->chunks().end()) chunks_.erase(it);
        }
        lastRebuiltChunks_ = static_cast<int>(groups.size());
        if (!groups.empty()) outlinesStale_ = true;
        if (inWorld_ && !groups.empty() && pieceCount_ > 0) RebuildPieces(groups, changed);
    }
    const bool want = wanted_ && pieceCount_ > 0;
    if (want && !inWorld_) {
        inWorld_ = true;
        Collider2D::OnEnable();
    } else if (!want && inWorld_) {
        inWorld_ = false;
        Collider2D::OnDisable();
    }
}

bool TilemapCollider2D::CollectShapes(ColliderShapes& out, std::string& error) const {
    const Tilemap* map = GetComponent<Tilemap>();
    if (!map) {
        error = "there is no Tilemap on the object";
        return false;
    }
    std::vector<const ChunkKey*> keys;
    keys.reserve(chunks_.size());
    for (const auto& [key, traced] : chunks_) {
        if (!traced.pieces.empty()) keys.push_back(&key);
    }
    std::sort(keys.begin(), keys.end(), [](const ChunkKey* a, const ChunkKey* b) { return KeyLess(*a, *b); });
    out.pieces.reserve(pieceCount_);
    for (const ChunkKey* key : keys) AddShapes(*map, *key, chunks_.at(*key).pieces, out);
    return true;
}

const std::vector<std::vector<Vector2>>& TilemapCollider2D::outlines() const {
    if (!outlinesStale_) return outlines_;
    outlinesStale_ = false;
    outlines_.clear();
    std::vector<const ChunkKey*> keys;
    for (const auto& [key, traced] : chunks_) keys.push_back(&key);
    std::sort(keys.begin(), keys.end(), [](const ChunkKey* a, const ChunkKey* b) { return KeyLess(*a, *b); });
    auto sign = [](float v) { return v > 0.0f ? 1 : v < 0.0f ? -1 : 0; };
    // Open pieces by where they begin and which way they leave, which is how the piece before names them.
    std::vector<const Piece*> open;
    std::map<std::array<int, 4>, size_t> byStart;
    for (const ChunkKey* key : keys) {
        for (const Piece& p : chunks_.at(*key).pieces) {
            if (p.closed) {
                outlines_.push_back(p.points);
                continue;
            }
            const Vector2 a = p.points[0], b = p.points[1];
            byStart[{static_cast<int>(a.x), static_cast<int>(a.y), sign(b.x - a.x), sign(b.y - a.y)}] = open.size();
            open.push_back(&p);
        }
    }
    std::vector<char> used(open.size(), 0);
    for (size_t start = 0; start < open.size(); ++start) {
        if (used[start]) continue;
        std::vector<Vector2> loop;
        size_t current = start;
        while (!used[current]) {
            used[current] = 1;
            const Piece& p = *open[current];
            loop.insert(loop.end(), p.points.begin() + (loop.empty() ? 0 : 1), p.points.end());
            const Vector2 end = p.points.back();
            auto it = byStart.find({static_cast<int>(end.x), static_cast<int>(end.y), sign(p.after.x - end.x),
                                    sign(p.after.y - end.y)});
            if (it == byStart.end()) break;
            current = it->second;
        }
        if (loop.size() > 1 && loop.front() == loop.back()) loop.pop_back();
        // Where pieces met on a straight run there is no corner.
        std::vector<Vector2> corners;
        const size_t n = loop.size();
        for (size_t i = 0; i < n; ++i) {
            const Vector2 a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
            if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) != 0.0f) corners.push_back(b);
        }
        if (corners.size() >= 3) outlines_.push_back(std::move(corners));
    }
    return outlines_;
}

void TilemapCollider2D::OnEnable() {
    wanted_ = true;
    Sync();
}

void TilemapCollider2D::OnDisable() {
    wanted_ = false;
    if (inWorld_) {
        inWorld_ = false;
        Collider2D::OnDisable();
    }
}

void TilemapCollider2D::FixedUpdate() { Sync(); }

void TilemapCollider2D::Reflect(TypeBuilder<TilemapCollider2D>& t) {
    t.Base<Collider2D>().Field("layer", &TilemapCollider2D::layer);
}

}  // namespace engine
