/*
 * Queues 2D triangles and clears for the current pixel buffer and rasterises them later in
 * horizontal bands on worker threads. The shape helpers build a small mesh and pass it through
 * DrawMesh to DrawGeometry, which runs the material's effect, turns its passes into commands and
 * copies the vertices. FlushQueue sets up the commands in order and fills the bands. A queue
 * belongs to a single target, so drawing to another one, or entering or leaving a TargetScope,
 * flushes first. Clip rectangles and the effect context belong to the current target and are
 * restored with it.
 */
#include "engine/render/Draw2D.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/RenderWorkers.h"
#include "engine/render/Texture.h"

namespace engine {
namespace detail {
const Effect& DefaultEffect();
}

namespace {

// Draws wait in a queue until the target is done with (or something needs its pixels), then fill in bands of
// rows on the render workers.
struct Command {
    RasterState state;
    // Offsets into the shared queue arrays. The command's indices count from its own firstVertex,
    // not from the start of the array.
    size_t firstVertex, firstIndex;
    int indexCount;
    bool clear = false;  // sets every pixel to clearValue (see Draw2D::Clear)
    uint32_t clearValue = 0;
};
struct DrawState {
    PixelBuffer* target = nullptr;
    EffectContext context;
    std::vector<Rect> clips;
    std::vector<DrawPass> passes;  // scratch, reused between draws
    // Already in raster space: pixels with y counted down from the top row.
    std::vector<RasterVertex> queuedVertices;
    std::vector<int> queuedIndices;
    std::vector<Command> queue;
    // The buffer the queued commands are meant for. It can differ from target until the next draw
    // or clear notices and flushes.
    PixelBuffer* queueTarget = nullptr;
    std::vector<std::shared_ptr<const Texture>> keepAlive;  // effect-made textures the queue points at
    RasterBatch batch;                                       // scratch, reused between flushes
    std::vector<std::vector<uint32_t>> bins;                 // polygons a band touches, in draw order
};
// One state shared by all drawing and guarded by no lock, so draw calls must stay on one thread;
// the workers touch only what a flush hands them.
DrawState& S() {
    static DrawState state;
    return state;
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not overlap give zero width or height, never a negative size.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void FlushQueue() {
    DrawState& s = S();
    if (s.queue.empty() || !s.queueTarget) {
        s.queue.clear();
        s.queuedVertices.clear();
        s.queuedIndices.clear();
        return;
    }
    PixelBuffer& target = *s.queueTarget;
    const int rows = target.height();
    // Every triangle is set up once here; each band then fills the polygons binned to it, in draw order.
    RasterBatch& batch = s.batch;
    batch.Clear();
    for (const Command& c : s.queue) {
        if (c.clear) {
            // A clear takes its place in draw order like a polygon, covering the whole target.
            batch.AddFill(target.width(), rows, c.clearValue);
            continue;
        }
        batch.Add(target.width(), rows, s.queuedVertices.data() + c.firstVertex, s.queuedIndices.data() + c.firstIndex,
                  c.indexCount, c.state);
    }
    // At least 8 rows to a band and at most two bands per worker, so uneven bands can balance out.
    // With 4 workers, 1080 rows give min(8, 135) = 8 bands; 12 rows give a single one.
    const int bands = std::max(1, std::min(RenderWorkers::count() * 2, rows / 8));
    s.bins.resize(static_cast<size_t>(bands));
    for (auto& bin : s.bins) bin.clear();
    // A small target is filled on the calling thread, without waking the workers.
    if (bands == 1) {
        for (size_t i = 0; i < batch.size(); ++i) s.bins[0].push_back(static_cast<uint32_t>(i));
        batch.FillInOrder(target, s.bins[0].data(), s.bins[0].size(), 0, rows);
    } else {
        for (size_t i = 0; i < batch.size(); ++i) {
            // Band b covers rows [rows * b / bands, rows * (b + 1) / bands); a band more on each side is cheap
            // (it fills no rows of the polygon) and spares the exact inverse of that rounding.
            const int first = static_cast<int>(static_cast<int64_t>(batch.RowBegin(i)) * bands / rows) - 1;
            // RowEnd is exclusive, hence the - 1. With 100 rows and 8 bands, a polygon on rows 30
            // to 40 gives first = 2 - 1 = 1 and last = 3 + 1 = 4, though only bands 2 and 3 hold
            // its rows. The 64-bit product cannot overflow.
            const int last = static_cast<int>(static_cast<int64_t>(batch.RowEnd(i) - 1) * bands / rows) + 1;
            // The widened range can run one past either end, so it is clamped. Polygons are
            // visited in ascending order, which keeps each bin in draw order; blending depends on
            // that.
            for (int b = std::max(0, first); b <= std::min(bands - 1, last); ++b) {
                s.bins[static_cast<size_t>(b)].push_back(static_cast<uint32_t>(i));
            }
        }
        // Bands cover disjoint rows, so the workers write the target without locks. Run must not
        // return before the last band is done: the lambda holds references to locals, and the
        // batch is cleared right after.
        RenderWorkers::Run(bands, [&](int band) {
            const int y0 = rows * band / bands, y1 = rows * (band + 1) / bands;
            const auto& bin = s.bins[static_cast<size_t>(band)];
            batch.FillInOrder(target, bin.data(), bin.size(), y0, y1);
        });
    }
    batch.Clear();
    s.queue.clear();
    s.queuedVertices.clear();
    s.queuedIndices.clear();
    // Released only after the fill, since queued raster states point at these textures by raw
    // pointer.
    s.keepAlive.clear();
}

}  // namespace

// Code that reads the target's pixels directly needs this first; until then the draws exist only
// in the queue.
void Draw2D::Flush() { FlushQueue(); }

PixelBuffer* Draw2D::target() { return S().target; }
int Draw2D::targetWidth() { return S().target ? S().target->width() : 0; }
int Draw2D::targetHeight() { return S().target ? S().target->height() : 0; }
const EffectContext& Draw2D::effectContext() { return S().context; }

Draw2D::TargetScope::TargetScope(PixelBuffer* target, const EffectContext& context)
    : previous_(S().target), previousContext_(S().context), previousClips_(std::move(S().clips)) {
    // Finishes the draws waiting for the old target, so that work inside the scope can sample it
    // as a texture.
    FlushQueue();
    S().target = target;
    S().context = context;
    // The old clips were moved out, which leaves the vector in an unspecified state; clearing it
    // starts the scope unclipped.
    S().clips.clear();
}

Draw2D::TargetScope::~TargetScope() {
    // Must run before the scope ends, because the caller may destroy the buffer right after and
    // the queue would still point at it.
    FlushQueue();
    S().target = previous_;
    S().context = previousContext_;
    S().clips = std::move(previousClips_);
}

// Ignores the clip rectangles: the queued command carries no clip and the flush fills the full
// target.
void Draw2D::Clear(uint32_t value) {
    DrawState& s = S();
    if (!s.target || s.target->empty()) return;
    if (s.queueTarget != s.target) {
        FlushQueue();
        s.queueTarget = s.target;
    }
    Command c{};
    c.clear = true;
    c.clearValue = value;
    s.queue.push_back(c);
}

void Draw2D::PushClipRect(Rect pixels) {
    auto& clips = S().clips;
    // Each entry is already cut by those below it, so drawing needs only the top one. Pushing x 50
    // to 150 onto x 0 to 100 stores 50 to 100.
    clips.push_back(clips.empty() ? pixels : Intersect(clips.back(), pixels));
}

void Draw2D::PopClipRect() {
    // A pop without a matching push does nothing.
    if (!S().clips.empty()) S().clips.pop_back();
}

// Leaves the state's own clip untouched when no clip is pushed or there is no target.
void Draw2D::ApplyClip(RasterState& st) {
    const DrawState& s = S();
    if (s.clips.empty() || !s.target) return;
    const Rect& c = s.clips.back();
    const int h = s.target->height();
    // A pixel is inside when its centre is: an edge at 10.2 gives ceil(9.7) = 10, while 10.6 gives
    // ceil(10.1) = 11. Two clips that share an edge therefore neither overlap nor leave a gap.
    st.clipX0 = static_cast<int>(std::ceil(c.x - 0.5f));
    st.clipX1 = static_cast<int>(std::ceil(c.xMax() - 0.5f));
    // Clips measure y up from the bottom and raster rows run down, so the top edge gives the first
    // row. With height 100 and y from 10 to 30, the rows are 70 up to but not including 90.
    st.clipY0 = h - static_cast<int>(std::ceil(c.yMax() - 0.5f));
    st.clipY1 = h - static_cast<int>(std::ceil(c.y - 0.5f));
}

// Copies the vertices and indices, so the caller may free them on return. Textures are held by
// pointer only and must live until the flush, unless a pass supplies keepAlive.
void Draw2D::DrawGeometry(const Vertex2D* vertices, int vertexCount, const int* indices, int indexCount,
                          const Texture* texture, const Material* material, BlendMode blend, bool repeat) {
    DrawState& s = S();
    if (!s.target || s.target->empty() || !vertices || vertexCount <= 0 || !indices || indexCount < 3) return;
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return;  // bad mesh data draws nothing
    }
    if (texture && texture->empty()) return;  // an empty image draws nothing rather than a white box

    DrawPass base;
    base.texture = texture;
    base.blend = blend;
    // Either the caller or the texture's own wrap mode can turn repeating on.
    base.repeat = repeat || (texture && texture->wrapMode == TextureWrapMode::Repeat);
    base.filter = texture ? texture->filterMode : FilterMode::Bilinear;
    // Effects may draw more passes (and reenter Draw2D through Blit); work on a local list.
    std::vector<DrawPass> passes;
    // Taking the list out leaves the shared one empty, so a nested draw made by the effect cannot
    // overwrite these passes.
    passes.swap(s.passes);
    passes.clear();
    passes.push_back(base);
    const Effect& effect = material ? material->effect() : detail::DefaultEffect();
    // The effect may edit the base pass or add others. Without a material the base pass is drawn
    // as it stands.
    if (material) effect.Apply(*material, s.context, passes);

    RasterState st;
    const int h = s.target->height();
    if (!s.clips.empty()) {
        const Rect& c = s.clips.back();
        // Same rounding as ApplyClip; change both together or clipped edges will disagree.
        st.clipX0 = static_cast<int>(std::ceil(c.x - 0.5f));
        st.clipX1 = static_cast<int>(std::ceil(c.xMax() - 0.5f));
        st.clipY0 = h - static_cast<int>(std::ceil(c.yMax() - 0.5f));
        st.clipY1 = h - static_cast<int>(std::ceil(c.y - 0.5f));
    }
    // Checked after the effect has run, because a nested draw may have moved the queue to another
    // target. It must also precede the offsets taken below, as a flush empties the arrays.
    if (s.queueTarget != s.target) {
        FlushQueue();
        s.queueTarget = s.target;
    }
    for (const DrawPass& pass : passes) {
        if (pass.texture && pass.texture->empty()) continue;
        // The mip levels a triangle needs are made when the flush sets it up, on this thread, before the workers
        // read them (Texture::Mip keeps room for the whole chain, so levels made earlier never move).
        size_t first = s.queuedVertices.size();
        // Vertices are stored again for each pass, since the pass's uv transform and colour are
        // baked into them.
        for (int i = 0; i < vertexCount; ++i) {
            const Vertex2D& v = vertices[i];
            RasterVertex r;
            r.x = v.position.x;
            // Flips y to raster rows: on a target 100 high, y 30 becomes 70.
            r.y = static_cast<float>(h) - v.position.y;
            r.u = v.uv.x * pass.uvScale.x + pass.uvOffset.x;
            r.v = v.uv.y * pass.uvScale.y + pass.uvOffset.y;
            r.color = v.color * pass.color;
            s.queuedVertices.push_back(r);
        }
        size_t firstIndex = s.queuedIndices.size();
        // Copied without shifting; the flush adds firstVertex to the vertex pointer instead.
        s.queuedIndices.insert(s.queuedIndices.end(), indices, indices + indexCount);
        st.texture = pass.texture;
        st.blend = pass.blend;
        st.repeat = pass.repeat;
        st.filter = pass.filter;
        st.addColor = pass.addColor;
        s.queue.push_back({st, first, firstIndex, indexCount});
        if (pass.keepAlive) s.keepAlive.push_back(pass.keepAlive);
    }
    passes.clear();
    // Hands the storage back so that the next draw need not allocate.
    if (s.passes.empty()) s.passes.swap(passes);
}

void Draw2D::DrawMesh(const Mesh2D& mesh, const Matrix2D& xf, const Texture* texture, Color color,
                      const Material* material, BlendMode blend, bool repeat) {
    if (mesh.indices.empty()) return;
    std::vector<Vertex2D> vertices(mesh.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].position = xf.Apply(mesh.positions[i]);
        // Vertices beyond the end of the uv list get (0, 0), so a mesh without uvs is still drawn.
        vertices[i].uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2{};
        vertices[i].color = color;
    }
    DrawGeometry(vertices.data(), static_cast<int>(vertices.size()), mesh.indices.data(),
                 static_cast<int>(mesh.indices.size()), texture, material, blend, repeat);
}

void Draw2D::FillRect(Rect r, Color color, const Matrix2D& xf) {
    Mesh2D m;
    // AddQuad gets edges (min x, min y, max x, max y), not a position and size.
    m.AddQuad({r.x, r.y, r.xMax(), r.yMax()}, {0, 0, 1, 1});
    DrawMesh(m, xf, nullptr, color);
}

void Draw2D::DrawTexture(const Texture* texture, Rect r, Color color, Vector4 uv, const Matrix2D& xf,
                         const Material* material) {
    if (!texture) return;
    Mesh2D m;
    m.AddQuad({r.x, r.y, r.xMax(), r.yMax()}, uv);
    DrawMesh(m, xf, texture, color, material);
}

void Draw2D::DrawSprite(const Sprite* sprite, Rect r, Color color, const Matrix2D& xf, const Material* material) {
    if (!sprite || sprite->empty()) return;
    Mesh2D m;
    SpriteGeometry::Simple(*sprite, {r.x, r.y, r.xMax(), r.yMax()}, m);
    // Only a raw texture pointer goes on, so the sprite's texture must outlive the flush.
    DrawMesh(m, xf, sprite->texture().get(), color, material);
}

void Draw2D::DrawSliced(const Sprite* sprite, Rect r, Color color, float pixelSize, bool fillCenter,
                        const Matrix2D& xf, const Material* material) {
    if (!sprite || sprite->empty()) return;
    Mesh2D m;
    SpriteGeometry::Sliced(*sprite, {r.x, r.y, r.xMax(), r.yMax()}, pixelSize, fillCenter, m);
    DrawMesh(m, xf, sprite->texture().get(), color, material);
}

void Draw2D::DrawTiled(const Sprite* sprite, Rect r, Color color, float pixelSize, const Matrix2D& xf,
                       const Material* material) {
    if (!sprite || sprite->empty()) return;
    Mesh2D m;
    SpriteGeometry::Tiled(*sprite, {r.x, r.y, r.xMax(), r.yMax()}, pixelSize, m);
    DrawMesh(m, xf, sprite->texture().get(), color, material);
}

void Draw2D::DrawFilled(const Sprite* sprite, Rect r, Color color, FillMethod method, int origin, float amount,
                        bool clockwise, const Matrix2D& xf, const Material* material) {
    if (!sprite || sprite->empty()) return;
    Mesh2D m;
    SpriteGeometry::Filled(*sprite, {r.x, r.y, r.xMax(), r.yMax()}, method, origin, amount, clockwise, m);
    DrawMesh(m, xf, sprite->texture().get(), color, material);
}

void Draw2D::DrawLine(Vector2 from, Vector2 to, float width, Color color) {
    Vector2 d = to - from;
    float len = d.magnitude();
    // Too short to have a direction; dividing by its length would give huge or undefined offsets.
    if (len < 1e-6f) return;
    // Half the width, at right angles to the line. From (0, 0) to (10, 0) with width 2, n is (0,
    // 1) and the corners are (0, -1), (10, -1), (10, 1) and (0, 1). The ends are not extended.
    Vector2 n{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
    Vertex2D v[4] = {{from - n, {}, color}, {to - n, {}, color}, {to + n, {}, color}, {from + n, {}, color}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
    DrawGeometry(v, 4, kIdx, 6, nullptr);
}

}  // namespace engine
