#include "engine/tilemap/TilemapRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderWorkers.h"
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
// Stamps kept between renders at most before those the last render did not use go (a panning camera needs new
// ones every frame; a few hundred cover a screenful at a time).
constexpr size_t kStampsKept = 512;
constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};

inline uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
}  // namespace

bool TilemapRenderer::StampKey::operator==(const StampKey& o) const {
    // Bit for bit: the same bits give the same pixels.
    return texture == o.texture && textureVersion == o.textureVersion && sampling == o.sampling &&
           std::memcmp(corners, o.corners, sizeof corners) == 0 && std::memcmp(uv, o.uv, sizeof uv) == 0 &&
           std::memcmp(color, o.color, sizeof color) == 0;
}

size_t TilemapRenderer::StampKeyHash::operator()(const StampKey& k) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(reinterpret_cast<uintptr_t>(k.texture));
    mix(k.textureVersion);
    mix(static_cast<uint64_t>(k.sampling));
    for (float f : k.corners) mix(Bits(f));
    for (float f : k.uv) mix(Bits(f));
    for (float f : k.color) mix(Bits(f));
    return static_cast<size_t>(h ^ (h >> 29));
}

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
    // Effects may look at texture coordinates or the texture itself; only the plain look draws from pictures (its
    // tint taken into them, and without the added colour of a flash).
    bool pictures = cachePictures && (!mat || &mat->effect() == &detail::DefaultEffect());
    Color tint = Color::white();
    if (pictures && mat) {
        tint = Color::white() * mat->GetColor("_Color", Color::white());
        const Color add = mat->GetColor("_AddColor", Color::clear());
        pictures = !(add.r > 0.0f || add.g > 0.0f || add.b > 0.0f);
    }
    ++renders_;
    lastCopiedChunks_ = 0;
    buildsThisRender_ = 0;
    // First every picture this frame copies is made ready (pictures put together again in place wait for copies
    // queued earlier only once), then the chunks draw in order.
    drawn_.clear();
    for (const auto& [key, chunk] : visible_) {
        ChunkMesh& cm = meshes_[*key];
        if (cm.version != chunk->version) Build(*key, *chunk, *map, cm);
        ++lastDrawnChunks_;
        cm.copy = pictures && PreparePicture(cm, toPixel, tint);
        drawn_.push_back(&cm);
    }
    // Pictures put together from stamps: each chunk's is written by one worker (the stamps are only read).
    laying_.clear();
    for (ChunkMesh* cm : drawn_) {
        if (cm->layDown) laying_.push_back(cm);
        cm->layDown = false;
    }
    if (!laying_.empty()) {
        RenderWorkers::Run(static_cast<int>(laying_.size()),
                           [this](int i) { LayDown(*laying_[static_cast<size_t>(i)]); });
        for (ChunkMesh* cm : laying_) cm->picture->MarkChanged();
    }
    // The tiles of the plain look go straight to the target through the blitter, in order with the copies and the
    // chunks that must draw the general way.
    const bool plain = !mat || (&mat->effect() == &detail::DefaultEffect() && [&] {
        const Color add = mat->GetColor("_AddColor", Color::clear());
        return !(add.r > 0.0f || add.g > 0.0f || add.b > 0.0f);
    }());
    const bool blit = blitTiles && plain && Draw2D::target() && !Draw2D::target()->empty();
    const Color passColor = mat ? Color::white() * mat->GetColor("_Color", Color::white()) : Color::white();
    RasterState clip;
    if (blit) Draw2D::ApplyClip(clip);
    for (ChunkMesh* cm : drawn_) {
        if (cm->copy) {
            FlushBlits();
            CopyPicture(*cm);
            ++lastCopiedChunks_;
        } else if (!blit || !BlitTiles(*cm, toPixel, passColor, clip)) {
            FlushBlits();
            DrawTiles(*cm, toPixel, mat);
        }
    }
    FlushBlits();
    if (stamps_.size() > kStampsKept) {
        for (auto it = stamps_.begin(); it != stamps_.end();) {
            it = it->second.lastUsed == renders_ ? std::next(it) : stamps_.erase(it);
        }
    }
    // Pictures of chunks long off screen give their memory back; queued copies may still read them.
    if (pictureBytes_ > 0 && renders_ % 32 == 0) {
        for (auto& [key, cm] : meshes_) {
            if (!cm.picture || renders_ - cm.lastDrawn < kPictureLife) continue;
            FlushQueuedCopies();
            ReleasePicture(cm);
        }
    }
    // Chunks erased from the map leave their meshes behind; drop them now and then.
    if (meshes_.size() > map->chunks().size() + 64) {
        FlushQueuedCopies();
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

bool TilemapRenderer::BlitTiles(const ChunkMesh& cm, const Matrix2D& toPixel, Color passColor,
                                const RasterState& clip) {
    const size_t mark = blit_.size();
    const int width = Draw2D::targetWidth(), height = Draw2D::targetHeight();
    const float fh = static_cast<float>(height);
    for (const Part& part : cm.parts) {
        if (part.texture->empty()) continue;  // draws nothing, as through Draw2D
        const auto& pos = part.mesh->vertices();
        const auto& uv = part.mesh->uv();
        const auto& colors = part.mesh->colors();
        if (part.mesh->triangles().size() != pos.size() / 4 * 6) {
            blit_.Truncate(mark);
            return false;
        }
        RasterState st = clip;
        st.texture = part.texture;
        st.repeat = part.texture->wrapMode == TextureWrapMode::Repeat;
        st.filter = part.texture->filterMode;
        for (size_t q = 0; q + 3 < pos.size(); q += 4) {
            // The corners and colour as DrawTiles and Draw2D work them out.
            RasterVertex quad[4];
            for (int k = 0; k < 4; ++k) {
                const Vector2 p = toPixel.Apply({pos[q + k].x, pos[q + k].y});
                quad[k].x = p.x;
                quad[k].y = fh - p.y;
                quad[k].u = uv[q + k].x;
                quad[k].v = uv[q + k].y;
                quad[k].color = colors[q + k] * color * passColor;
            }
            if (!blit_.Add(width, height, quad, st)) {
                blit_.Truncate(mark);
                return false;
            }
        }
    }
    return true;
}

void TilemapRenderer::FlushBlits() {
    if (blit_.size() == 0) return;
    Draw2D::Flush();  // what was queued before the tiles lies under them
    copiesQueued_ = false;
    PixelBuffer& target = *Draw2D::target();
    const int rows = target.height();
    // One band on one thread keeps every filtered texel row for all the tiles that read it.
    const int bands = RenderWorkers::count() > 1 ? std::max(1, std::min(RenderWorkers::count() * 2, rows / 8)) : 1;
    RenderWorkers::Run(bands, [&](int band) { blit_.Fill(target, rows * band / bands, rows * (band + 1) / bands); });
    blit_.Clear();
}

bool TilemapRenderer::PreparePicture(ChunkMesh& cm, const Matrix2D& toPixel, Color tint) {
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
    if (std::fabs(x0) > 1e7f || std::fabs(y0) > 1e7f) return false;
    const int ox = static_cast<int>(std::floor(x0)), oy = static_cast<int>(std::floor(y0));
    cm.copyX = ox;
    cm.copyY = oy;
    PictureKey key;
    key.toPixel = Matrix2D::Translate({-static_cast<float>(ox), -static_cast<float>(oy)}) * toPixel;
    key.color = color * tint;
    key.version = cm.version;
    for (const Part& part : cm.parts) {
        key.textures = key.textures * 1000003u + reinterpret_cast<uintptr_t>(part.texture) + part.texture->version();
    }
    if (cm.picture && cm.pictureKey == key) return true;
    const bool still = cm.hasLastKey && cm.lastKey == key;
    cm.lastKey = key;
    cm.hasLastKey = true;
    // Sides of powers of two keep the copy's steps exact: one texel a pixel, texel centres on pixel centres.
    const int w = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::ceil(x1) - ox + 1)));
    const int h = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::ceil(y1) - oy + 1)));
    if (ComposePicture(cm, toPixel, tint, ox, oy, w, h)) {
        cm.pictureKey = key;
        ++pictureBuilds_;
        ++pictureComposes_;
        return true;
    }
    if (cm.picture) {
        FlushQueuedCopies();  // a copy queued earlier may still read the old picture
        ReleasePicture(cm);
    }
    if (!still || buildsThisRender_ >= kPictureBuildsPerRender) return false;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (pictureBytes_ + bytes > kPictureBudget) return false;
    auto picture = Texture::Create(w, h);
    picture->filterMode = FilterMode::Point;
    picture->mipmaps = false;
    PixelBuffer& pixels = picture->pixels();
    // The tiles as the target would get them (over a clear picture), at the same fraction of a pixel: blitted, or
    // drawn by the rasterizer when any of them is not the blitter's.
    std::vector<RasterVertex> verts;
    stampBlit_.Clear();
    bool blitted = true;
    for (const Part& part : cm.parts) {
        const auto& pos = part.mesh->vertices();
        const auto& uv = part.mesh->uv();
        const auto& colors = part.mesh->colors();
        RasterState st;
        st.texture = part.texture;
        st.repeat = part.texture->wrapMode == TextureWrapMode::Repeat;
        st.filter = part.texture->filterMode;
        for (size_t q = 0; q + 3 < pos.size() && blitted; q += 4) {
            RasterVertex quad[4];
            for (int k = 0; k < 4; ++k) {
                const Vector2 p = key.toPixel.Apply({pos[q + k].x, pos[q + k].y});
                quad[k] = {p.x, static_cast<float>(h) - p.y, uv[q + k].x, uv[q + k].y, colors[q + k] * color * tint};
            }
            blitted = stampBlit_.Add(w, h, quad, st);
        }
        blitted = blitted && part.mesh->triangles().size() == pos.size() / 4 * 6;
    }
    if (blitted) stampBlit_.Fill(pixels, 0, h);
    stampBlit_.Clear();
    if (!blitted) {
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
                verts[i].color = colors[i] * color * tint;
            }
            RasterState st;
            st.texture = part.texture;
            st.repeat = part.texture->wrapMode == TextureWrapMode::Repeat;
            st.filter = part.texture->filterMode;
            const auto& tris = part.mesh->triangles();
            Rasterizer::DrawTriangles(pixels, verts.data(), tris.data(), static_cast<int>(tris.size()), st);
        }
    }
    picture->MarkChanged();
    cm.picture = std::move(picture);
    cm.written.assign(static_cast<size_t>(h), {0, w});
    cm.pictureKey = key;
    pictureBytes_ += bytes;
    ++pictureBuilds_;
    ++buildsThisRender_;
    return true;
}

bool TilemapRenderer::ComposePicture(ChunkMesh& cm, const Matrix2D& toPixel, Color tint, int ox, int oy, int w,
                                     int h) {
    // Each tile's corners on the target as the direct draw puts them (rows down from the target's top), less the
    // whole pixel the tile starts in: what is left is the key of its stamp.
    const int targetHeight = Draw2D::targetHeight();
    const float fh = static_cast<float>(targetHeight);
    const int top = targetHeight - oy - h;  // the picture's top row on the target
    placed_.clear();
    fresh_.clear();
    // Stamps added for a picture that is not made after all go again (they hold no pixels yet).
    auto forgetFresh = [&] {
        for (const auto& entry : fresh_) {
            const StampKey copy = *entry.first;
            stamps_.erase(copy);
        }
        fresh_.clear();
        return false;
    };
    // Stamps pay only when nearly every tile shares one: a picture put together is written whole and then copied,
    // while the blitter writes only the tiles' pixels on the target, once. So the new stamps of a look may fall on
    // at most four places on the pixel grid (its tiles alike at least every other column and row: the place is the
    // fraction of a pixel of the tile's corner, in sixteenths, so that rounding in the last bits does not count);
    // with more (the follow camera at 16:9, whose cells fall alike every ninth column and row, or at 33.33 pixels
    // a cell, every third) the tiles are blitted. Counting stops as soon as a look passes four places, or new
    // stamps a quarter of the tiles.
    size_t quads = 0;
    for (const Part& part : cm.parts) quads += part.mesh->vertices().size() / 4;
    const size_t freshAtMost = quads / 4 + 4;
    looks_.clear();
    auto sameLook = [](const StampKey& a, const StampKey& b) {
        return a.texture == b.texture && std::memcmp(a.uv, b.uv, sizeof a.uv) == 0 &&
               std::memcmp(a.color, b.color, sizeof a.color) == 0;
    };
    for (const Part& part : cm.parts) {
        const auto& pos = part.mesh->vertices();
        const auto& uv = part.mesh->uv();
        const auto& colors = part.mesh->colors();
        StampKey key;
        key.texture = part.texture;
        key.textureVersion = part.texture->version();
        key.sampling = (part.texture->filterMode == FilterMode::Bilinear ? 1 : 0) |
                       (part.texture->wrapMode == TextureWrapMode::Repeat ? 2 : 0);
        for (size_t q = 0; q + 3 < pos.size(); q += 4) {
            float xs[4], ys[4];
            for (int k = 0; k < 4; ++k) {
                const Vector2 p = toPixel.Apply({pos[q + k].x, pos[q + k].y});
                xs[k] = p.x;
                ys[k] = fh - p.y;
            }
            const float minX = std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]));
            const float minY = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
            if (!(std::fabs(minX) < 1e7f && std::fabs(minY) < 1e7f)) return forgetFresh();
            const int nx = static_cast<int>(std::floor(minX)), ny = static_cast<int>(std::floor(minY));
            for (int k = 0; k < 4; ++k) {
                key.corners[2 * k] = xs[k] - static_cast<float>(nx);
                key.corners[2 * k + 1] = ys[k] - static_cast<float>(ny);
                key.uv[2 * k] = uv[q + k].x;
                key.uv[2 * k + 1] = uv[q + k].y;
            }
            // The direct draw's colour: the mesh's times the renderer's, then times the pass's (the tint).
            const Color c = colors[q] * color * tint;
            key.color[0] = c.r, key.color[1] = c.g, key.color[2] = c.b, key.color[3] = c.a;
            auto [it, added] = stamps_.try_emplace(key);
            if (added) {
                fresh_.push_back({&it->first, &it->second});
                if (fresh_.size() > freshAtMost) return forgetFresh();
                auto look =
                    std::find_if(looks_.begin(), looks_.end(), [&](const Look& l) { return sameLook(l.key, key); });
                if (look == looks_.end()) look = looks_.insert(looks_.end(), Look{key, {}});
                const int px = static_cast<int>(std::lround((minX - static_cast<float>(nx)) * 16.0f)) & 15;
                const int py = static_cast<int>(std::lround((minY - static_cast<float>(ny)) * 16.0f)) & 15;
                look->places[static_cast<size_t>(py * 16 + px)] = true;
                if (look->places.count() > 4) return forgetFresh();
            }
            it->second.lastUsed = renders_;
            placed_.push_back({&it->second, nx - ox, ny - top});
        }
    }
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    const bool inPlace = cm.picture && cm.picture->width() == w && cm.picture->height() == h;
    if (!inPlace) {
        if (cm.picture) {
            FlushQueuedCopies();
            ReleasePicture(cm);
        }
        if (pictureBytes_ + bytes > kPictureBudget) return forgetFresh();
    }
    for (const auto& [key, stamp] : fresh_) {
        int sw = 1, sh = 1;
        RasterVertex verts[4];
        for (int k = 0; k < 4; ++k) {
            verts[k].x = key->corners[2 * k];
            verts[k].y = key->corners[2 * k + 1];
            verts[k].u = key->uv[2 * k];
            verts[k].v = key->uv[2 * k + 1];
            verts[k].color = Color{key->color[0], key->color[1], key->color[2], key->color[3]};
            sw = std::max(sw, static_cast<int>(std::ceil(verts[k].x)) + 1);
            sh = std::max(sh, static_cast<int>(std::ceil(verts[k].y)) + 1);
        }
        stamp->pixels = PixelBuffer(sw, sh, 0);
        for (const Part& part : cm.parts) {
            if (part.texture == key->texture) stamp->keep = part.keep;
        }
        RasterState st;
        st.texture = key->texture;
        st.filter = (key->sampling & 1) ? FilterMode::Bilinear : FilterMode::Point;
        st.repeat = (key->sampling & 2) != 0;
        ++stampBuilds_;
        stampBlit_.Clear();
        if (stampBlit_.Add(sw, sh, verts, st)) {
            stampBlit_.Fill(stamp->pixels, 0, sh);
        } else {
            stampBatch_.Clear();
            stampBatch_.Add(sw, sh, verts, kQuad, 6, st);
            stampBatch_.Fill(stamp->pixels, 0, sh);
            stampBatch_.Clear();
        }
        stamp->rows.resize(static_cast<size_t>(sh));
        for (int y = 0; y < sh; ++y) {
            const uint32_t* row = stamp->pixels.row(y);
            StampRow& r = stamp->rows[static_cast<size_t>(y)];
            r.first = 0;
            r.last = sw;
            while (r.first < r.last && row[r.first] == 0) ++r.first;
            while (r.last > r.first && row[r.last - 1] == 0) --r.last;
            r.opaque = true;
            for (int x = r.first; x < r.last && r.opaque; ++x) r.opaque = (row[x] >> 24) == 255u;
        }
    }
    if (inPlace) {
        FlushQueuedCopies();  // a copy queued earlier may still read the picture
    } else {
        cm.picture = Texture::Create(w, h);
        cm.picture->filterMode = FilterMode::Point;
        cm.picture->mipmaps = false;
        cm.written.assign(static_cast<size_t>(h), {w, 0});
        pictureBytes_ += bytes;
    }
    // The stamps are laid down later, with those of the other chunks, on the render workers.
    cm.placed.swap(placed_);
    cm.layDown = true;
    return true;
}

void TilemapRenderer::LayDown(ChunkMesh& cm) {
    const int w = cm.picture->width(), h = cm.picture->height();
    // What the picture held before is cleared, except where an opaque stamp row will cover it anyway (most of a
    // panning camera's ground): per row, one run of touching opaque stamp rows.
    std::vector<std::pair<int, int>> cover(static_cast<size_t>(h), {w, 0});
    for (const Placed& p : cm.placed) {
        const Stamp& stamp = *p.stamp;
        const int sh = stamp.pixels.height();
        for (int y = std::max(0, -p.y); y < sh && p.y + y < h; ++y) {
            const StampRow& r = stamp.rows[static_cast<size_t>(y)];
            if (!r.opaque) continue;
            const int first = std::max(0, p.x + r.first), last = std::min(w, p.x + r.last);
            auto& [cf, cl] = cover[static_cast<size_t>(p.y + y)];
            if (first >= last) continue;
            if (cf >= cl) {
                cf = first, cl = last;
            } else if (first <= cl && last >= cf) {
                cf = std::min(cf, first), cl = std::max(cl, last);
            }
        }
    }
    PixelBuffer& pixels = cm.picture->pixels();
    for (int y = 0; y < h; ++y) {
        auto& [first, last] = cm.written[static_cast<size_t>(y)];
        const auto [cf, cl] = cover[static_cast<size_t>(y)];
        uint32_t* row = pixels.row(y);
        if (cf >= cl) {
            if (first < last) std::fill(row + first, row + last, 0u);
        } else {
            if (first < cf) std::fill(row + first, row + std::min(last, cf), 0u);
            if (last > cl) std::fill(row + std::max(first, cl), row + last, 0u);
        }
        first = w;
        last = 0;
    }
    // The stamps in the tiles' order, over each other as the tiles would draw.
    for (const Placed& p : cm.placed) {
        const Stamp& stamp = *p.stamp;
        const int sh = stamp.pixels.height();
        for (int y = std::max(0, -p.y); y < sh && p.y + y < h; ++y) {
            const StampRow& r = stamp.rows[static_cast<size_t>(y)];
            const int first = std::max(r.first, -p.x), last = std::min(r.last, w - p.x);
            if (first >= last) continue;
            uint32_t* dst = pixels.row(p.y + y) + p.x;
            const uint32_t* src = stamp.pixels.row(y);
            if (r.opaque) {
                std::memcpy(dst + first, src + first, static_cast<size_t>(last - first) * sizeof(uint32_t));
            } else {
                // Blended as the rasterizer lays a picture, so a stamp gives the pixels the tile drawn there would.
                Rasterizer::LayRowOver(dst + first, src + first, last - first);
            }
            auto& [wf, wl] = cm.written[static_cast<size_t>(p.y + y)];
            wf = std::min(wf, p.x + first);
            wl = std::max(wl, p.x + last);
        }
    }
}

void TilemapRenderer::CopyPicture(const ChunkMesh& cm) {
    const float px = static_cast<float>(cm.copyX), py = static_cast<float>(cm.copyY);
    const float w = static_cast<float>(cm.picture->width()), h = static_cast<float>(cm.picture->height());
    const Vertex2D quad[4] = {{{px, py}, {0, 0}, Color::white()},
                              {{px + w, py}, {1, 0}, Color::white()},
                              {{px + w, py + h}, {1, 1}, Color::white()},
                              {{px, py + h}, {0, 1}, Color::white()}};
    Draw2D::DrawGeometry(quad, 4, kQuad, 6, cm.picture.get(), nullptr, BlendMode::Alpha, false);
    copiesQueued_ = true;
}

void TilemapRenderer::FlushQueuedCopies() {
    if (!copiesQueued_) return;
    Draw2D::Flush();
    copiesQueued_ = false;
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
