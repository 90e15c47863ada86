#include "engine/tilemap/TilemapRenderer.h"

#include <algorithm>

#include "engine/reflect/Reflect.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

void TilemapRenderer::Build(const Tilemap::ChunkKey& key, const Tilemap::Chunk& chunk, const Tilemap& map,
                            ChunkMesh& out) {
    ++meshBuilds_;
    struct Pending {
        const Texture* texture;
        std::shared_ptr<Texture> keep;
        std::vector<Vector3> vertices;
        std::vector<Vector2> uv;
        std::vector<Color> colors;
        std::vector<int> triangles;
    };
    std::vector<Pending> pending;
    constexpr int n = Tilemap::kChunkSize;
    for (int i = 0; i < n * n; ++i) {
        const Tilemap::Cell& cell = chunk.cells[static_cast<size_t>(i)];
        const Sprite* sprite = cell.tile ? cell.data.sprite.get() : nullptr;
        if (!sprite || sprite->empty() || cell.data.color.a <= 0.0f) continue;
        const Texture* texture = sprite->texture().get();
        auto it = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.texture == texture; });
        if (it == pending.end()) {
            pending.push_back({texture, sprite->texture(), {}, {}, {}, {}});
            it = pending.end() - 1;
        }
        Vector3Int pos{key.x * n + i % n, key.y * n + i / n, key.z};
        Vector2 size = sprite->size();
        Vector2 pivot = sprite->pivot();
        Vector4 uv = sprite->uvRect();
        Matrix2D xf = Matrix2D::Translate(map.CellCenter(pos)) * cell.data.transform.To2D();
        const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y, x1 = x0 + size.x, y1 = y0 + size.y;
        const int base = static_cast<int>(it->vertices.size());
        it->vertices.push_back(Vector3(xf.Apply({x0, y0})));
        it->vertices.push_back(Vector3(xf.Apply({x1, y0})));
        it->vertices.push_back(Vector3(xf.Apply({x1, y1})));
        it->vertices.push_back(Vector3(xf.Apply({x0, y1})));
        it->uv.insert(it->uv.end(), {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}});
        it->colors.insert(it->colors.end(), 4, cell.data.color);
        it->triangles.insert(it->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    out.parts.clear();
    for (Pending& p : pending) {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices(std::move(p.vertices));
        mesh->SetUVs(0, std::move(p.uv));
        mesh->SetColors(std::move(p.colors));
        mesh->SetTriangles(std::move(p.triangles));
        out.parts.push_back({p.texture, std::move(p.keep), std::move(mesh)});
    }
    out.version = chunk.version;
}

void TilemapRenderer::BuildMeshes() {
    Tilemap* map = GetComponent<Tilemap>();
    if (!map) return;
    for (const auto& [key, chunk] : map->chunks()) {
        ChunkMesh& cm = meshes_[key];
        if (cm.version != chunk.version) Build(key, chunk, *map, cm);
    }
}

void TilemapRenderer::Render(const RenderContext& context) {
    lastDrawnChunks_ = 0;
    Tilemap* map = GetComponent<Tilemap>();
    if (!map || color.a <= 0.0f) return;
    const Matrix2D placement = PlacementOf(transform()).matrix;
    const Matrix2D toPixel = context.worldToPixel * placement;
    // The view in the map's own plane, widened by a cell so that pictures larger than their cell still show.
    const Matrix2D toLocal = placement.Inverse();
    const Vector4 v = context.viewBounds;
    Vector2 c[4] = {toLocal.Apply({v.x, v.y}), toLocal.Apply({v.z, v.y}), toLocal.Apply({v.z, v.w}),
                    toLocal.Apply({v.x, v.w})};
    float lx0 = c[0].x, ly0 = c[0].y, lx1 = c[0].x, ly1 = c[0].y;
    for (const Vector2& p : c) {
        lx0 = std::min(lx0, p.x), ly0 = std::min(ly0, p.y);
        lx1 = std::max(lx1, p.x), ly1 = std::max(ly1, p.y);
    }
    const float cw = map->cellSize.x * Tilemap::kChunkSize, ch = map->cellSize.y * Tilemap::kChunkSize;
    const float mx = std::fabs(map->cellSize.x), my = std::fabs(map->cellSize.y);
    visible_.clear();
    for (const auto& [key, chunk] : map->chunks()) {
        if (chunk.count == 0) continue;
        float x0 = key.x * cw, x1 = x0 + cw, y0 = key.y * ch, y1 = y0 + ch;
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        if (x1 + mx < lx0 || x0 - mx > lx1 || y1 + my < ly0 || y0 - my > ly1) continue;
        visible_.push_back({&key, &chunk});
    }
    std::sort(visible_.begin(), visible_.end(), [](const auto& a, const auto& b) {
        if (a.first->z != b.first->z) return a.first->z < b.first->z;
        if (a.first->y != b.first->y) return a.first->y < b.first->y;
        return a.first->x < b.first->x;
    });
    const Material* mat = drawMaterial();
    for (const auto& [key, chunk] : visible_) {
        ChunkMesh& cm = meshes_[*key];
        if (cm.version != chunk->version) Build(*key, *chunk, *map, cm);
        ++lastDrawnChunks_;
        for (const Part& part : cm.parts) {
            const auto& verts = part.mesh->vertices();
            const auto& uv = part.mesh->uv();
            const auto& colors = part.mesh->colors();
            scratch_.resize(verts.size());
            for (size_t i = 0; i < verts.size(); ++i) {
                scratch_[i].position = toPixel.Apply({verts[i].x, verts[i].y});
                scratch_[i].uv = uv[i];
                scratch_[i].color = colors[i] * color;
            }
            const auto& tris = part.mesh->triangles();
            Draw2D::DrawGeometry(scratch_.data(), static_cast<int>(scratch_.size()), tris.data(),
                                 static_cast<int>(tris.size()), part.texture, mat, BlendMode::Alpha, false);
        }
    }
    // Chunks erased from the map leave their meshes behind; drop them now and then.
    if (meshes_.size() > map->chunks().size() + 64) {
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            it = map->chunks().count(it->first) ? std::next(it) : meshes_.erase(it);
        }
    }
}

bool TilemapRenderer::WorldBounds(Vector4& out) const {
    Tilemap* map = GetComponent<Tilemap>();
    Vector4 cells;
    if (!map || !map->CellBounds(cells)) {
        out = {};
        return true;
    }
    // One cell of margin for pictures larger than their cell.
    Vector4 b{(cells.x - 1) * map->cellSize.x, (cells.y - 1) * map->cellSize.y, (cells.z + 1) * map->cellSize.x,
              (cells.w + 1) * map->cellSize.y};
    Matrix2D m = PlacementOf(transform()).matrix;
    Vector2 c[4] = {m.Apply({b.x, b.y}), m.Apply({b.z, b.y}), m.Apply({b.z, b.w}), m.Apply({b.x, b.w})};
    out = {c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vector2& p : c) {
        out.x = std::min(out.x, p.x);
        out.y = std::min(out.y, p.y);
        out.z = std::max(out.z, p.x);
        out.w = std::max(out.w, p.y);
    }
    return true;
}

void TilemapRenderer::Reflect(TypeBuilder<TilemapRenderer>& t) {
    t.Base<Renderer>().Field("color", &TilemapRenderer::color);
}

}  // namespace engine
