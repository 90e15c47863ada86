#include "engine/tilemap/TilemapCollider2D.h"

#include <algorithm>

#include "engine/reflect/Reflect.h"

namespace engine {
namespace {

uint64_t VertexKey(int x, int y) { return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y); }

}  // namespace

bool TilemapCollider2D::Solid(const Tilemap& map, int x, int y) const {
    const TileData* data = map.GetCellData({x, y, layer});
    return data && data->colliderType != TileColliderType::None;
}

void TilemapCollider2D::ComputeEdges(const Tilemap& map, const Tilemap::ChunkKey& key, const Tilemap::Chunk& chunk,
                                     ChunkEdges& out) {
    out.edges.clear();
    out.version = chunk.version;
    constexpr int n = Tilemap::kChunkSize;
    for (int i = 0; i < n * n; ++i) {
        const Tilemap::Cell& cell = chunk.cells[static_cast<size_t>(i)];
        if (!cell.tile || cell.data.colliderType == TileColliderType::None) continue;
        const int x = key.x * n + i % n, y = key.y * n + i / n;
        // Each exposed side, directed with the solid cell on its left.
        if (!Solid(map, x, y - 1)) out.edges.push_back({x, y, x + 1, y});
        if (!Solid(map, x + 1, y)) out.edges.push_back({x + 1, y, x + 1, y + 1});
        if (!Solid(map, x, y + 1)) out.edges.push_back({x + 1, y + 1, x, y + 1});
        if (!Solid(map, x - 1, y)) out.edges.push_back({x, y + 1, x, y});
    }
}

void TilemapCollider2D::JoinOutlines() {
    std::vector<Edge> all;
    for (const auto& [key, ce] : edges_) all.insert(all.end(), ce.edges.begin(), ce.edges.end());
    // Sorted so that the same map always gives the same loops, whatever the hash order.
    std::sort(all.begin(), all.end(), [](const Edge& a, const Edge& b) {
        return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 != b.x0 ? a.x0 < b.x0 : a.x1 != b.x1 ? a.x1 < b.x1 : a.y1 < b.y1;
    });
    std::unordered_map<uint64_t, std::vector<int>> from;
    from.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) from[VertexKey(all[i].x0, all[i].y0)].push_back(static_cast<int>(i));
    std::vector<char> used(all.size(), 0);
    outlines_.clear();
    for (size_t start = 0; start < all.size(); ++start) {
        if (used[start]) continue;
        std::vector<Edge> loop;
        int current = static_cast<int>(start);
        while (current >= 0 && !used[static_cast<size_t>(current)]) {
            used[static_cast<size_t>(current)] = 1;
            const Edge e = all[static_cast<size_t>(current)];
            loop.push_back(e);
            const int dx = e.x1 - e.x0, dy = e.y1 - e.y0;
            int next = -1, bestTurn = -2;
            auto it = from.find(VertexKey(e.x1, e.y1));
            if (it == from.end()) break;
            for (int candidate : it->second) {
                if (used[static_cast<size_t>(candidate)]) continue;
                const Edge& c = all[static_cast<size_t>(candidate)];
                // Where two regions touch at a corner, turning left keeps to the region being walked round.
                const int cross = dx * (c.y1 - c.y0) - dy * (c.x1 - c.x0);
                const int turn = cross > 0 ? 1 : cross == 0 ? 0 : -1;
                if (turn > bestTurn) bestTurn = turn, next = candidate;
            }
            current = next;
        }
        // Corners only: a straight run of cell sides is one edge.
        std::vector<Vector2> points;
        const size_t m = loop.size();
        for (size_t i = 0; i < m; ++i) {
            const Edge& prev = loop[(i + m - 1) % m];
            const Edge& cur = loop[i];
            if ((prev.x1 - prev.x0) == (cur.x1 - cur.x0) && (prev.y1 - prev.y0) == (cur.y1 - cur.y0)) continue;
            points.push_back({static_cast<float>(cur.x0), static_cast<float>(cur.y0)});
        }
        if (points.size() >= 3) outlines_.push_back(std::move(points));
    }
}

void TilemapCollider2D::Sync() {
    Tilemap* map = GetComponent<Tilemap>();
    if (!map) return;
    if (map->version() != seenVersion_) {
        seenVersion_ = map->version();
        // A chunk's edges depend on the border cells of its neighbours, so they are redone with it.
        std::vector<Tilemap::ChunkKey> redo;
        for (const auto& [key, chunk] : map->chunks()) {
            if (key.z != layer) continue;
            auto it = edges_.find(key);
            if (it != edges_.end() && it->second.version == chunk.version) continue;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx != 0 && dy != 0) continue;
                    redo.push_back({key.x + dx, key.y + dy, key.z});
                }
            }
        }
        for (auto it = edges_.begin(); it != edges_.end();) {
            if (!map->chunks().count(it->first)) {
                redo.push_back({it->first.x - 1, it->first.y, it->first.z});
                redo.push_back({it->first.x + 1, it->first.y, it->first.z});
                redo.push_back({it->first.x, it->first.y - 1, it->first.z});
                redo.push_back({it->first.x, it->first.y + 1, it->first.z});
                it = edges_.erase(it);
            } else {
                ++it;
            }
        }
        for (const Tilemap::ChunkKey& key : redo) {
            auto c = map->chunks().find(key);
            if (c == map->chunks().end()) continue;
            ComputeEdges(*map, key, c->second, edges_[key]);
        }
        JoinOutlines();
        if (registered_) Rebuild();
    }
    const bool want = wanted_ && !outlines_.empty();
    if (want && !registered_) {
        registered_ = true;
        Collider2D::OnEnable();
    } else if (!want && registered_) {
        registered_ = false;
        Collider2D::OnDisable();
    }
}

bool TilemapCollider2D::CollectShapes(ColliderShapes& out, std::string& error) const {
    const Tilemap* map = GetComponent<Tilemap>();
    if (!map) {
        error = "there is no Tilemap on the object";
        return false;
    }
    out.loops.reserve(outlines_.size());
    for (const auto& outline : outlines_) {
        std::vector<Vector2> loop;
        loop.reserve(outline.size());
        for (Vector2 p : outline) loop.push_back(Vector2{p.x * map->cellSize.x, p.y * map->cellSize.y} + offset());
        out.loops.push_back(std::move(loop));
    }
    return true;
}

void TilemapCollider2D::OnEnable() {
    wanted_ = true;
    Sync();
}

void TilemapCollider2D::OnDisable() {
    wanted_ = false;
    if (registered_) {
        registered_ = false;
        Collider2D::OnDisable();
    }
}

void TilemapCollider2D::FixedUpdate() { Sync(); }

void TilemapCollider2D::Reflect(TypeBuilder<TilemapCollider2D>& t) {
    t.Base<Collider2D>().Field("layer", &TilemapCollider2D::layer);
}

}  // namespace engine
