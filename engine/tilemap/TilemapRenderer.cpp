#include "engine/tilemap/TilemapRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {
namespace detail {
const Effect& DefaultEffect();
}

namespace {
// A picture's side at most (beyond it the camera is zoomed far in and the tiles draw directly), the memory one
// renderer's pictures may hold, and how many renders a picture outlives its chunk's last showing.
constexpr int kPictureSide = 2048;
constexpr size_t kPictureBudget = size_t{48} << 20;
constexpr int kPictureLife = 120;
// Pictures drawn in one Render at most: a camera coming to rest spreads the drawing over a few frames (the chunks
// still waiting draw their tiles) instead of paying for the whole screen at once.
constexpr int kPictureBuildsPerRender = 2;
}  // namespace

bool TilemapRenderer::PictureKey::operator==(const PictureKey& o) const {
    const Matrix2D& m = toPixel;
    const Matrix2D& n = o.toPixel;
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty && color == o.color &&
           version == o.version && textures == o.textures;
}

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
    out.bounds = {0, 0, 0, 0};
    bool first = true;
    for (const Pending& p : pending) {
        for (const Vector3& v : p.vertices) {
            if (first) out.bounds = {v.x, v.y, v.x, v.y};
            first = false;
            out.bounds = {std::min(out.bounds.x, v.x), std::min(out.bounds.y, v.y), std::max(out.bounds.z, v.x),
                          std::max(out.bounds.w, v.y)};
        }
    }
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
    // Effects may look at texture coordinates or the texture itself; only the plain look draws from pictures.
    const bool pictures = cachePictures && (!mat || &mat->effect() == &detail::DefaultEffect());
    ++renders_;
    lastCopiedChunks_ = 0;
    buildsThisRender_ = 0;
    for (const auto& [key, chunk] : visible_) {
        ChunkMesh& cm = meshes_[*key];
        if (cm.version != chunk->version) Build(*key, *chunk, *map, cm);
        ++lastDrawnChunks_;
        if (pictures && DrawPicture(cm, toPixel)) {
            ++lastCopiedChunks_;
            continue;
        }
        DrawTiles(cm, toPixel, mat);
    }
    // Pictures of chunks long off screen give their memory back; queued copies may still read them.
    if (pictureBytes_ > 0 && renders_ % 32 == 0) {
        bool flushed = false;
        for (auto& [key, cm] : meshes_) {
            if (!cm.picture || renders_ - cm.lastDrawn < kPictureLife) continue;
            if (!flushed) Draw2D::Flush();
            flushed = true;
            ReleasePicture(cm);
        }
    }
    // Chunks erased from the map leave their meshes behind; drop them now and then.
    if (meshes_.size() > map->chunks().size() + 64) {
        if (pictureBytes_ > 0) Draw2D::Flush();
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (map->chunks().count(it->first)) {
                ++it;
            } else {
                ReleasePicture(it->second);
                it = meshes_.erase(it);
            }
        }
    }
}

void TilemapRenderer::DrawTiles(const ChunkMesh& cm, const Matrix2D& toPixel, const Material* mat) {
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

bool TilemapRenderer::DrawPicture(ChunkMesh& cm, const Matrix2D& toPixel) {
    if (cm.parts.empty()) return false;
    cm.lastDrawn = renders_;
    // The whole pixels the chunk's vertices fall in; the picture keeps only the fraction of a pixel.
    const Vector4 b = cm.bounds;
    const Vector2 corners[4] = {toPixel.Apply({b.x, b.y}), toPixel.Apply({b.z, b.y}), toPixel.Apply({b.z, b.w}),
                                toPixel.Apply({b.x, b.w})};
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const Vector2& p : corners) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    if (!std::isfinite(x0 + y0 + x1 + y1) || x1 - x0 > kPictureSide - 2 || y1 - y0 > kPictureSide - 2) return false;
    const int ox = static_cast<int>(std::floor(x0)), oy = static_cast<int>(std::floor(y0));
    PictureKey key;
    key.toPixel = Matrix2D::Translate({-static_cast<float>(ox), -static_cast<float>(oy)}) * toPixel;
    key.color = color;
    key.version = cm.version;
    for (const Part& part : cm.parts) {
        key.textures = key.textures * 1000003u + reinterpret_cast<uintptr_t>(part.texture) + part.texture->version();
    }
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    auto copy = [&] {
        const float px = static_cast<float>(ox), py = static_cast<float>(oy);
        const float w = static_cast<float>(cm.picture->width()), h = static_cast<float>(cm.picture->height());
        const Vertex2D quad[4] = {{{px, py}, {0, 0}, Color::white()},
                                  {{px + w, py}, {1, 0}, Color::white()},
                                  {{px + w, py + h}, {1, 1}, Color::white()},
                                  {{px, py + h}, {0, 1}, Color::white()}};
        Draw2D::DrawGeometry(quad, 4, kQuad, 6, cm.picture.get(), nullptr, BlendMode::Alpha, false);
        return true;
    };
    if (cm.picture && cm.pictureKey == key) return copy();
    const bool still = cm.hasLastKey && cm.lastKey == key;
    cm.lastKey = key;
    cm.hasLastKey = true;
    if (cm.picture) {
        Draw2D::Flush();  // a copy queued earlier may still read the old picture
        ReleasePicture(cm);
    }
    if (!still || buildsThisRender_ >= kPictureBuildsPerRender) return false;
    // Sides of powers of two keep the copy's steps exact: one texel a pixel, texel centres on pixel centres.
    const int w = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::ceil(x1) - ox + 1)));
    const int h = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::ceil(y1) - oy + 1)));
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (pictureBytes_ + bytes > kPictureBudget) return false;
    auto picture = Texture::Create(w, h);
    picture->filterMode = FilterMode::Point;
    picture->mipmaps = false;
    PixelBuffer& pixels = picture->pixels();
    // The tiles as the target would get them (over a clear picture), at the same fraction of a pixel.
    std::vector<RasterVertex> verts;
    for (const Part& part : cm.parts) {
        const auto& pos = part.mesh->vertices();
        const auto& uv = part.mesh->uv();
        const auto& colors = part.mesh->colors();
        verts.resize(pos.size());
        for (size_t i = 0; i < pos.size(); ++i) {
            const Vector2 p = key.toPixel.Apply({pos[i].x, pos[i].y});
            verts[i].x = p.x;
            verts[i].y = static_cast<float>(h) - p.y;
            verts[i].u = uv[i].x;
            verts[i].v = uv[i].y;
            verts[i].color = colors[i] * color;
        }
        RasterState st;
        st.texture = part.texture;
        st.repeat = part.texture->wrapMode == TextureWrapMode::Repeat;
        st.filter = part.texture->filterMode;
        const auto& tris = part.mesh->triangles();
        Rasterizer::DrawTriangles(pixels, verts.data(), tris.data(), static_cast<int>(tris.size()), st);
    }
    picture->MarkChanged();
    cm.picture = std::move(picture);
    cm.pictureKey = key;
    pictureBytes_ += bytes;
    ++pictureBuilds_;
    ++buildsThisRender_;
    return copy();
}

void TilemapRenderer::ReleasePicture(ChunkMesh& cm) {
    if (!cm.picture) return;
    pictureBytes_ -= static_cast<size_t>(cm.picture->width()) * static_cast<size_t>(cm.picture->height()) * 4;
    cm.picture.reset();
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
