/*
 * Turns a sprite and a target rectangle into triangles appended to a Mesh2D; what the mesh already
 * holds stays. Simple and the straight fills add one quad. Sliced and Tiled go through Grid, which
 * cuts each axis into segments with Axis and adds a quad for each pairing of a column and a row.
 * The round fills go through AddWedges, which clips the rectangle to angular pieces and adds them
 * as polygons. Rectangles travel as Vector4, with the minimum corner in x, y and the maximum in z,
 * w.
 */
#include "engine/render/SpriteGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Sprite.h"

namespace engine {

// Empty or inverted rectangles add nothing, so callers may pass pieces that have shrunk to zero.
// Indices are offset by the vertices already present: the second quad in a mesh gets 4, 5, 6 and
// 4, 6, 7.
void Mesh2D::AddQuad(Vector4 r, Vector4 uv) {
    if (r.z <= r.x || r.w <= r.y) return;
    int base = static_cast<int>(positions.size());
    positions.insert(positions.end(), {{r.x, r.y}, {r.z, r.y}, {r.z, r.w}, {r.x, r.w}});
    uvs.insert(uvs.end(), {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Both arrays need count entries. Five points give the triangles (0, 1, 2), (0, 2, 3) and (0, 3,
// 4); since they all share the first point, a concave outline would be covered wrongly.
void Mesh2D::AddPolygon(const Vector2* p, const Vector2* uv, int count) {
    if (count < 3) return;
    int base = static_cast<int>(positions.size());
    for (int i = 0; i < count; ++i) {
        positions.push_back(p[i]);
        uvs.push_back(uv[i]);
    }
    for (int i = 1; i + 1 < count; ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
}

namespace SpriteGeometry {
namespace {

// A run of pieces along one axis: positions and the texture coordinates they show.
struct Segment {
    float p0, p1, t0, t1;
};

// Border sizes shrink together when the rectangle is smaller than both borders.
void FitBorders(float size, float& lo, float& hi) {
    float sum = lo + hi;
    if (sum > size && sum > 0.0f) {
        float k = std::max(0.0f, size) / sum;
        lo *= k;
        hi *= k;
    }
}

// Splits p0..p1 into low border, middle and high border. For 0..100 with borders of 10 and a tile
// of 30, the middle pieces are 10..40, 40..70 and 70..90.
void Axis(float p0, float p1, float t0, float t1, float borderLo, float borderHi, float texLo, float texHi,
          bool tileMiddle, float tileSize, std::vector<Segment>& out) {
    out.clear();
    FitBorders(p1 - p0, borderLo, borderHi);
    float m0 = p0 + borderLo, m1 = p1 - borderHi;
    // The texture borders are not shrunk with the positions, so a squeezed border still shows all
    // its pixels, only smaller.
    float u0 = t0 + texLo, u1 = t1 - texHi;
    if (borderLo > 0.0f) out.push_back({p0, m0, t0, u0});
    if (m1 > m0) {
        // A tile size of zero or less means that the borders take up the sprite's whole width or
        // height; the middle is then stretched as a single piece.
        if (!tileMiddle || tileSize <= 0.0f) {
            out.push_back({m0, m1, u0, u1});
        } else {
            // A cap on pieces keeps a tiny tile size from making millions of quads.
            float step = std::max(tileSize, (m1 - m0) / 4096.0f);
            // The small slack keeps rounding in p from adding a sliver at the end.
            for (float p = m0; p < m1 - 1e-6f; p += step) {
                float e = std::min(p + step, m1);
                // A full piece shows the whole tile and the last one only its share: 20 units left
                // of a step of 30 show the first two thirds.
                out.push_back({p, e, u0, u0 + (u1 - u0) * (e - p) / step});
            }
        }
    }
    if (borderHi > 0.0f) out.push_back({m1, p1, u1, t1});
}

// The sprite must not be empty, as its texture is used and its size divided by. A border is scaled
// once for each space: 8 pixels at a pixelSize of 0.01 are 0.08 units, and 0.125 of a texture 64
// pixels wide.
void Grid(const Sprite& sprite, Vector4 rect, float pixelSize, bool tile, bool fillCenter, Mesh2D& out) {
    Vector4 uv = sprite.uvRect();
    Vector4 border = sprite.border();
    float tw = static_cast<float>(sprite.texture()->width()), th = static_cast<float>(sprite.texture()->height());
    Rect r = sprite.rect();
    std::vector<Segment> xs, ys;
    // A tile is what lies between the borders: a rect 32 pixels wide with borders of 8 and 8
    // repeats its middle 16.
    float tileW = (r.width - border.x - border.z) * pixelSize, tileH = (r.height - border.y - border.w) * pixelSize;
    Axis(rect.x, rect.z, uv.x, uv.z, border.x * pixelSize, border.z * pixelSize, border.x / tw, border.z / tw, tile,
         tileW, xs);
    Axis(rect.y, rect.w, uv.y, uv.w, border.y * pixelSize, border.w * pixelSize, border.y / th, border.w / th, tile,
         tileH, ys);
    bool bordered = sprite.hasBorder();
    for (size_t j = 0; j < ys.size(); ++j) {
        for (size_t i = 0; i < xs.size(); ++i) {
            // Pieces in the first or last row or column count as frame and are kept even when
            // fillCenter is false.
            bool centre = bordered && i > 0 && i + 1 < xs.size() && j > 0 && j + 1 < ys.size();
            if (centre && !fillCenter) continue;
            out.AddQuad({xs[i].p0, ys[j].p0, xs[i].p1, ys[j].p1}, {xs[i].t0, ys[j].t0, xs[i].t1, ys[j].t1});
        }
    }
}

using Poly = std::vector<Vector2>;

// Keeps the part of a convex polygon where side(p) >= 0.
template <class F>
Poly ClipHalf(const Poly& in, F side) {
    // Walks the edges a to b, the last one closing back to the first point. Points exactly on the
    // line are kept.
    Poly out;
    for (size_t i = 0; i < in.size(); ++i) {
        Vector2 a = in[i], b = in[(i + 1) % in.size()];
        float sa = side(a), sb = side(b);
        if (sa >= 0.0f) out.push_back(a);
        if ((sa >= 0.0f) != (sb >= 0.0f)) {
            // The signs differ here, so the divisor is not zero. With sa = 3 and sb = -1 the cut
            // lies 0.75 of the way from a to b.
            float t = sa / (sa - sb);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

// Positive when b points counter-clockwise of a, which is what the clipping in AddWedges relies
// on.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
Vector2 Dir(float degrees) { return {std::cos(degrees * Mathf::Deg2Rad), std::sin(degrees * Mathf::Deg2Rad)}; }

// Angles are in degrees, counter-clockwise from the x axis, and a negative sweep runs clockwise.
void AddWedges(Vector4 rect, Vector4 uv, Vector2 centre, float start, float sweep, Mesh2D& out) {
    if (std::fabs(sweep) < 1e-4f) return;
    // Two half-planes describe a wedge only below 180 degrees, so the sweep is cut into steps of
    // at most 90. A sweep of -216 gives 3 pieces of -72.
    int pieces = static_cast<int>(std::ceil(std::fabs(sweep) / 90.0f));
    float step = sweep / static_cast<float>(pieces);
    auto uvAt = [&](Vector2 p) {
        float fx = rect.z > rect.x ? (p.x - rect.x) / (rect.z - rect.x) : 0.0f;
        float fy = rect.w > rect.y ? (p.y - rect.y) / (rect.w - rect.y) : 0.0f;
        return Vector2{uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy};
    };
    for (int k = 0; k < pieces; ++k) {
        float a0 = start + step * static_cast<float>(k), a1 = a0 + step;
        if (step < 0.0f) std::swap(a0, a1);  // always counter-clockwise from a0 to a1
        Vector2 d0 = Dir(a0), d1 = Dir(a1);
        Poly poly{{rect.x, rect.y}, {rect.z, rect.y}, {rect.z, rect.w}, {rect.x, rect.w}};
        // Keeps what lies counter-clockwise of d0; the next clip keeps what lies clockwise of d1.
        poly = ClipHalf(poly, [&](Vector2 p) { return Cross(d0, p - centre); });
        poly = ClipHalf(poly, [&](Vector2 p) { return -Cross(d1, p - centre); });
        if (poly.size() < 3) continue;
        std::vector<Vector2> uvs;
        for (Vector2 p : poly) uvs.push_back(uvAt(p));
        out.AddPolygon(poly.data(), uvs.data(), static_cast<int>(poly.size()));
    }
}

}  // namespace

void Simple(const Sprite& sprite, Vector4 rect, Mesh2D& out) {
    if (sprite.empty()) return;
    out.AddQuad(rect, sprite.uvRect());
}

void Sliced(const Sprite& sprite, Vector4 rect, float pixelSize, bool fillCenter, Mesh2D& out) {
    if (sprite.empty()) return;
    if (!sprite.hasBorder()) return Simple(sprite, rect, out);
    Grid(sprite, rect, pixelSize, false, fillCenter, out);
}

void Tiled(const Sprite& sprite, Vector4 rect, float pixelSize, Mesh2D& out) {
    if (sprite.empty()) return;
    Grid(sprite, rect, pixelSize, true, true, out);
}

void Filled(const Sprite& sprite, Vector4 rect, FillMethod method, int origin, float amount, bool clockwise,
            Mesh2D& out) {
    if (sprite.empty()) return;
    amount = Mathf::Clamp01(amount);
    if (amount <= 0.0f) return;
    Vector4 uv = sprite.uvRect();
    switch (method) {
        case FillMethod::Horizontal: {
            // The texture is cut by the same share as the rectangle, so the picture is uncovered
            // and not squashed.
            float w = (rect.z - rect.x) * amount, tw = (uv.z - uv.x) * amount;
            if (origin == 1) out.AddQuad({rect.z - w, rect.y, rect.z, rect.w}, {uv.z - tw, uv.y, uv.z, uv.w});
            else out.AddQuad({rect.x, rect.y, rect.x + w, rect.w}, {uv.x, uv.y, uv.x + tw, uv.w});
            return;
        }
        case FillMethod::Vertical: {
            float h = (rect.w - rect.y) * amount, th = (uv.w - uv.y) * amount;
            if (origin == 1) out.AddQuad({rect.x, rect.w - h, rect.z, rect.w}, {uv.x, uv.w - th, uv.z, uv.w});
            else out.AddQuad({rect.x, rect.y, rect.z, rect.y + h}, {uv.x, uv.y, uv.z, uv.y + th});
            return;
        }
        case FillMethod::Radial90: {
            // Each row holds the corner's x and y and the angle where its quarter turn begins; a
            // clockwise fill starts at the far end, 90 degrees on.
            static const float kCorner[4][3] = {{0, 0, 0}, {0, 1, 270}, {1, 1, 180}, {1, 0, 90}};
            // The double remainder wraps negative origins too: -1 becomes 3.
            const float* c = kCorner[((origin % 4) + 4) % 4];
            Vector2 centre{c[0] != 0.0f ? rect.z : rect.x, c[1] != 0.0f ? rect.w : rect.y};
            float start = clockwise ? c[2] + 90.0f : c[2];
            AddWedges(rect, uv, centre, start, (clockwise ? -90.0f : 90.0f) * amount, out);
            return;
        }
        case FillMethod::Radial180: {
            // Each row holds the middle of an edge as fractions of the rectangle and the angle
            // pointing inwards from it. The half turn spans 90 degrees to either side: from the
            // bottom edge, 0 to 180.
            static const float kEdge[4][3] = {{0.5f, 0, 90}, {0, 0.5f, 0}, {0.5f, 1, 270}, {1, 0.5f, 180}};
            const float* e = kEdge[((origin % 4) + 4) % 4];
            Vector2 centre{rect.x + (rect.z - rect.x) * e[0], rect.y + (rect.w - rect.y) * e[1]};
            float start = clockwise ? e[2] + 90.0f : e[2] - 90.0f;
            AddWedges(rect, uv, centre, start, (clockwise ? -180.0f : 180.0f) * amount, out);
            return;
        }
        case FillMethod::Radial360: {
            static const float kStart[4] = {270, 0, 90, 180};
            Vector2 centre{(rect.x + rect.z) * 0.5f, (rect.y + rect.w) * 0.5f};
            AddWedges(rect, uv, centre, kStart[((origin % 4) + 4) % 4], (clockwise ? -360.0f : 360.0f) * amount, out);
            return;
        }
    }
}

}  // namespace SpriteGeometry
}  // namespace engine
