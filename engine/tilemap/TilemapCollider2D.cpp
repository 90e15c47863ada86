#include "engine/tilemap/TilemapCollider2D.h"

#include <algorithm>
#include <unordered_set>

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
        if (!Solid(map, x, y - 1)) out.edges.push_back({x, y, x + 1, y, key});
        if (!Solid(map, x + 1, y)) out.edges.push_back({x + 1, y, x + 1, y + 1, key});
        if (!Solid(map, x, y + 1)) out.edges.push_back({x + 1, y + 1, x, y + 1, key});
        if (!Solid(map, x - 1, y)) out.edges.push_back({x, y + 1, x, y, key});
    }
}

void TilemapCollider2D::JoinOutlines(const std::vector<Tilemap::ChunkKey>& changed, bool all) {
    std::unordered_set<Tilemap::ChunkKey, Tilemap::ChunkKeyHash> dirty(changed.begin(), changed.end());
    // Loops that touch no changed chunk stay as they are; the sides of the others outside the changed
    // chunks are joined again with the new sides of the changed ones. Every vertex of the outlines has as
    // many sides arriving as leaving, so the kept loops never need a side of the rest.
    std::vector<Edge> pool;
    std::vector<Loop> kept;
    for (Loop& loop : loops_) {
        bool touched = all;
        for (size_t i = 0; i < loop.chunks.size() && !touched; ++i) touched = dirty.count(loop.chunks[i]) > 0;
        if (!touched) {
            kept.push_back(std::move(loop));
            continue;
        }
        for (const Edge& e : loop.edges) {
            if (!all && !dirty.count(e.chunk)) pool.push_back(e);
        }
    }
    for (const auto& [key, ce] : edges_) {
        if (all || dirty.count(key)) pool.insert(pool.end(), ce.edges.begin(), ce.edges.end());
    }
    loops_ = std::move(kept);
    // Sides by start vertex; sorted on the side too, so that the same map always gives the same loops.
    std::vector<std::pair<uint64_t, int>> from(pool.size());
    for (size_t i = 0; i < pool.size(); ++i) from[i] = {VertexKey(pool[i].x0, pool[i].y0), static_cast<int>(i)};
    std::sort(from.begin(), from.end());
    std::vector<char> used(pool.size(), 0);
    for (size_t start = 0; start < pool.size(); ++start) {
        if (used[start]) continue;
        Loop loop;
        int current = static_cast<int>(start);
        while (current >= 0 && !used[static_cast<size_t>(current)]) {
            used[static_cast<size_t>(current)] = 1;
            const Edge e = pool[static_cast<size_t>(current)];
            loop.edges.push_back(e);
            const int dx = e.x1 - e.x0, dy = e.y1 - e.y0;
            int next = -1, bestTurn = -2;
            const uint64_t end = VertexKey(e.x1, e.y1);
            auto it = std::lower_bound(from.begin(), from.end(), std::pair<uint64_t, int>{end, -1});
            for (; it != from.end() && it->first == end; ++it) {
                const int candidate = it->second;
                if (used[static_cast<size_t>(candidate)]) continue;
                const Edge& c = pool[static_cast<size_t>(candidate)];
                // Where two regions touch at a corner, turning left keeps to the region being walked round.
                const int cross = dx * (c.y1 - c.y0) - dy * (c.x1 - c.x0);
                const int turn = cross > 0 ? 1 : cross == 0 ? 0 : -1;
                if (turn > bestTurn) bestTurn = turn, next = candidate;
            }
            current = next;
        }
        // Corners only: a straight run of cell sides is one edge.
        const size_t m = loop.edges.size();
        for (size_t i = 0; i < m; ++i) {
            const Edge& prev = loop.edges[(i + m - 1) % m];
            const Edge& cur = loop.edges[i];
            if ((prev.x1 - prev.x0) == (cur.x1 - cur.x0) && (prev.y1 - prev.y0) == (cur.y1 - cur.y0)) continue;
            loop.corners.push_back({static_cast<float>(cur.x0), static_cast<float>(cur.y0)});
        }
        for (const Edge& e : loop.edges) {
            if (loop.chunks.empty() || !(loop.chunks.back() == e.chunk)) loop.chunks.push_back(e.chunk);
        }
        auto order = [](const Tilemap::ChunkKey& a, const Tilemap::ChunkKey& b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        };
        std::sort(loop.chunks.begin(), loop.chunks.end(), order);
        loop.chunks.erase(std::unique(loop.chunks.begin(), loop.chunks.end()), loop.chunks.end());
        if (loop.corners.size() >= 3) loops_.push_back(std::move(loop));
    }
    outlines_.clear();
    outlines_.reserve(loops_.size());
    for (const Loop& loop : loops_) outlines_.push_back(loop.corners);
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
                redo.push_back(it->first);
                redo.push_back({it->first.x - 1, it->first.y, it->first.z});
                redo.push_back({it->first.x + 1, it->first.y, it->first.z});
                redo.push_back({it->first.x, it->first.y - 1, it->first.z});
                redo.push_back({it->first.x, it->first.y + 1, it->first.z});
                it = edges_.erase(it);
            } else {
                ++it;
            }
        }
        const bool first = edges_.empty();
        for (const Tilemap::ChunkKey& key : redo) {
            auto c = map->chunks().find(key);
            if (c == map->chunks().end()) continue;
            ComputeEdges(*map, key, c->second, edges_[key]);
        }
        JoinOutlines(redo, first);
        if (inWorld_) Rebuild();
    }
    const bool want = wanted_ && !outlines_.empty();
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
