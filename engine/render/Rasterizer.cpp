// The pixel loops run for every frame of every headless test; keep them optimised in debug builds too.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__OPTIMIZE__)
#pragma GCC optimize("O2")
#endif

#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

enum class ColorMode { White, Uniform, Varying };

constexpr uint32_t kLow = 0x00FF00FFu;

inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t iw = 256u - w;
    uint32_t rb = (((a & kLow) * iw + (b & kLow) * w) >> 8) & kLow;
    uint32_t ag = (((a >> 8) & kLow) * iw + ((b >> 8) & kLow) * w) & 0xFF00FF00u;
    return rb | ag;
}

inline uint32_t Over(uint32_t d, uint32_t s) {
    uint32_t ia = 255u - (s >> 24);
    uint32_t rb = (d & kLow) * ia;
    rb = ((rb + 0x00800080u + ((rb >> 8) & kLow)) >> 8) & kLow;
    uint32_t ag = ((d >> 8) & kLow) * ia;
    ag = (ag + 0x00800080u + ((ag >> 8) & kLow)) & 0xFF00FF00u;
    return s + (rb | ag);
}

inline uint32_t AddSaturate(uint32_t d, uint32_t s) {
    uint32_t rb = (d & kLow) + (s & kLow);
    uint32_t ag = ((d >> 8) & kLow) + ((s >> 8) & kLow);
    rb = (rb | (((rb >> 8) & 0x00010001u) * 255u)) & kLow;
    ag = (ag | (((ag >> 8) & 0x00010001u) * 255u)) & kLow;
    return rb | (ag << 8);
}

// Multipliers in 0..256 for premultiplied output: a texel (premultiplied) times a plain colour.
struct Mul {
    uint32_t r = 256, g = 256, b = 256, a = 256;
};
inline Mul MulOf(const Color& c) {
    float a = std::clamp(c.a, 0.0f, 1.0f);
    auto k = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 256.0f + 0.5f); };
    return {k(c.r * a), k(c.g * a), k(c.b * a), k(a)};
}
inline uint32_t Modulate(uint32_t t, const Mul& m) {
    uint32_t a = ((t >> 24) * m.a) >> 8;
    uint32_t r = (((t >> 16) & 255u) * m.r) >> 8;
    uint32_t g = (((t >> 8) & 255u) * m.g) >> 8;
    uint32_t b = ((t & 255u) * m.b) >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}
// rgb += add * alpha, never past alpha (the flash tint of a premultiplied texel).
inline uint32_t AddTint(uint32_t p, const Mul& add) {
    uint32_t a = p >> 24;
    uint32_t r = std::min(a, ((p >> 16) & 255u) + ((add.r * a) >> 8));
    uint32_t g = std::min(a, ((p >> 8) & 255u) + ((add.g * a) >> 8));
    uint32_t b = std::min(a, (p & 255u) + ((add.b * a) >> 8));
    return (a << 24) | (r << 16) | (g << 8) | b;
}

struct Span {
    uint32_t* dst = nullptr;
    int count = 0;
    // Texel coordinates in 16.16 fixed point (rows from the top).
    int64_t u = 0, v = 0, dudx = 0, dvdx = 0;
    const uint32_t* tex = nullptr;
    int tw = 0, th = 0;
    Mul mul;
    Mul add;
    // Varying colour: plain rgba and their steps.
    float r = 0, g = 0, b = 0, a = 0, drdx = 0, dgdx = 0, dbdx = 0, dadx = 0;
};

inline int WrapIndex(int64_t i, int n) {
    int64_t m = i % n;
    return static_cast<int>(m < 0 ? m + n : m);
}
inline int ClampIndex(int64_t i, int n) { return static_cast<int>(i < 0 ? 0 : (i >= n ? n - 1 : i)); }

template <bool Textured, bool Bilinear, bool Repeat>
inline uint32_t Fetch(const Span& s, int64_t u, int64_t v) {
    if constexpr (!Textured) {
        (void)s;
        (void)u;
        (void)v;
        return 0xFFFFFFFFu;
    } else if constexpr (Bilinear) {
        int64_t fu = u - 0x8000, fv = v - 0x8000;
        int64_t x0 = fu >> 16, y0 = fv >> 16;
        uint32_t wx = static_cast<uint32_t>((fu >> 8) & 255), wy = static_cast<uint32_t>((fv >> 8) & 255);
        int xa, xb, ya, yb;
        if constexpr (Repeat) {
            xa = WrapIndex(x0, s.tw);
            xb = xa + 1 == s.tw ? 0 : xa + 1;
            ya = WrapIndex(y0, s.th);
            yb = ya + 1 == s.th ? 0 : ya + 1;
        } else {
            xa = ClampIndex(x0, s.tw);
            xb = ClampIndex(x0 + 1, s.tw);
            ya = ClampIndex(y0, s.th);
            yb = ClampIndex(y0 + 1, s.th);
        }
        const uint32_t* r0 = s.tex + static_cast<size_t>(ya) * static_cast<size_t>(s.tw);
        const uint32_t* r1 = s.tex + static_cast<size_t>(yb) * static_cast<size_t>(s.tw);
        uint32_t t00 = r0[xa], t10 = r0[xb], t01 = r1[xa], t11 = r1[xb];
        if ((t00 | t10 | t01 | t11) == 0) return 0;
        return Lerp2(Lerp2(t00, t10, wx), Lerp2(t01, t11, wx), wy);
    } else {
        int x, y;
        if constexpr (Repeat) {
            x = WrapIndex(u >> 16, s.tw);
            y = WrapIndex(v >> 16, s.th);
        } else {
            x = ClampIndex(u >> 16, s.tw);
            y = ClampIndex(v >> 16, s.th);
        }
        return s.tex[static_cast<size_t>(y) * static_cast<size_t>(s.tw) + static_cast<size_t>(x)];
    }
}

template <bool Textured, bool Bilinear, bool Repeat, ColorMode CM, bool HasAdd, BlendMode Blend>
void RunSpan(Span s) {
    uint32_t* dst = s.dst;
    int64_t u = s.u, v = s.v;
    float r = s.r, g = s.g, b = s.b, a = s.a;
    for (int i = 0; i < s.count; ++i) {
        uint32_t p = Fetch<Textured, Bilinear, Repeat>(s, u, v);
        if constexpr (Textured) {
            u += s.dudx;
            v += s.dvdx;
        }
        if constexpr (CM == ColorMode::Varying) {
            Mul m = MulOf(Color{r, g, b, a});
            r += s.drdx;
            g += s.dgdx;
            b += s.dbdx;
            a += s.dadx;
            if (p != 0) p = Modulate(p, m);
        } else if constexpr (CM == ColorMode::Uniform) {
            if (p != 0) p = Modulate(p, s.mul);
        }
        if constexpr (HasAdd) {
            if (p != 0) p = AddTint(p, s.add);
        }
        if constexpr (Blend == BlendMode::Opaque) {
            dst[i] = p;
        } else if constexpr (Blend == BlendMode::Additive) {
            if (p != 0) dst[i] = AddSaturate(dst[i], p);
        } else {
            if (p == 0) continue;
            dst[i] = (p >> 24) == 255u ? p : Over(dst[i], p);
        }
    }
}

using SpanFn = void (*)(Span);

template <bool T, bool Bi, bool Rep, ColorMode CM, bool Add>
SpanFn PickBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Additive: return &RunSpan<T, Bi, Rep, CM, Add, BlendMode::Additive>;
        case BlendMode::Opaque: return &RunSpan<T, Bi, Rep, CM, Add, BlendMode::Opaque>;
        default: return &RunSpan<T, Bi, Rep, CM, Add, BlendMode::Alpha>;
    }
}
template <bool T, bool Bi, bool Rep, ColorMode CM>
SpanFn PickAdd(bool add, BlendMode b) {
    return add ? PickBlend<T, Bi, Rep, CM, true>(b) : PickBlend<T, Bi, Rep, CM, false>(b);
}
template <bool T, bool Bi, bool Rep>
SpanFn PickColor(ColorMode cm, bool add, BlendMode b) {
    switch (cm) {
        case ColorMode::White: return PickAdd<T, Bi, Rep, ColorMode::White>(add, b);
        case ColorMode::Uniform: return PickAdd<T, Bi, Rep, ColorMode::Uniform>(add, b);
        default: return PickAdd<T, Bi, Rep, ColorMode::Varying>(add, b);
    }
}
SpanFn PickSpan(bool textured, bool bilinear, bool repeat, ColorMode cm, bool add, BlendMode b) {
    if (!textured) return PickColor<false, false, false>(cm, add, b);
    if (bilinear) return repeat ? PickColor<true, true, true>(cm, add, b) : PickColor<true, true, false>(cm, add, b);
    return repeat ? PickColor<true, false, true>(cm, add, b) : PickColor<true, false, false>(cm, add, b);
}

struct Plane {
    float a0 = 0, dx = 0, dy = 0;  // value at (x0, y0) and its gradient
    float At(float x, float y, float x0, float y0) const { return a0 + dx * (x - x0) + dy * (y - y0); }
};

Plane MakePlane(const RasterVertex& p0, const RasterVertex& p1, const RasterVertex& p2, float v0, float v1, float v2,
                float invDet) {
    Plane pl;
    pl.a0 = v0;
    float e1 = v1 - v0, e2 = v2 - v0;
    pl.dx = (e1 * (p2.y - p0.y) - e2 * (p1.y - p0.y)) * invDet;
    pl.dy = (e2 * (p1.x - p0.x) - e1 * (p2.x - p0.x)) * invDet;
    return pl;
}

bool SameColor(const Color& a, const Color& b) { return a == b; }

void DrawTriangle(PixelBuffer& target, const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                  const RasterState& st, int cx0, int cy0, int cx1, int cy1) {
    float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return;
    float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    int y0 = std::max(cy0, static_cast<int>(std::ceil(minY - 0.5f)));
    int y1 = std::min(cy1, static_cast<int>(std::ceil(maxY - 0.5f)));
    if (y0 >= y1 || maxX < static_cast<float>(cx0) - 1.0f || minX > static_cast<float>(cx1) + 1.0f) return;
    float invDet = 1.0f / det;

    const bool textured = st.texture && !st.texture->empty();
    int level = 0;
    const PixelBuffer* tex = nullptr;
    Plane pu, pv;
    if (textured) {
        pu = MakePlane(a, b, c, a.u, b.u, c.u, invDet);
        pv = MakePlane(a, b, c, a.v, b.v, c.v, invDet);
        // Pick the mip whose texels are about one screen pixel.
        float w = static_cast<float>(st.texture->width()), h = static_cast<float>(st.texture->height());
        float sx = std::hypot(pu.dx * w, pv.dx * h), sy = std::hypot(pu.dy * w, pv.dy * h);
        float rho = std::max(sx, sy);
        if (rho > 1.5f && std::isfinite(rho)) level = std::min(static_cast<int>(std::log2(rho / 1.5f)) + 1, 15);
        tex = &st.texture->Mip(level);
        if (tex->empty()) return;
    }
    const bool uniform = SameColor(a.color, b.color) && SameColor(a.color, c.color);
    ColorMode cm = ColorMode::Varying;
    Mul mul;
    if (uniform) {
        mul = MulOf(a.color);
        cm = (mul.r == 256 && mul.g == 256 && mul.b == 256 && mul.a == 256) ? ColorMode::White : ColorMode::Uniform;
        if (mul.a == 0 && st.blend != BlendMode::Opaque) return;
    }
    Plane pr, pg, pb, pa;
    if (cm == ColorMode::Varying) {
        pr = MakePlane(a, b, c, a.color.r, b.color.r, c.color.r, invDet);
        pg = MakePlane(a, b, c, a.color.g, b.color.g, c.color.g, invDet);
        pb = MakePlane(a, b, c, a.color.b, b.color.b, c.color.b, invDet);
        pa = MakePlane(a, b, c, a.color.a, b.color.a, c.color.a, invDet);
    }
    const bool hasAdd = st.addColor.r > 0.0f || st.addColor.g > 0.0f || st.addColor.b > 0.0f;
    const bool bilinear = textured && st.filter == FilterMode::Bilinear;
    SpanFn fn = PickSpan(textured, bilinear, textured && st.repeat, cm, hasAdd, st.blend);

    Span span;
    span.mul = mul;
    span.add = MulOf(Color{st.addColor.r, st.addColor.g, st.addColor.b, 1.0f});
    float tw = 0, th = 0;
    if (textured) {
        span.tex = tex->data();
        span.tw = tex->width();
        span.th = tex->height();
        tw = static_cast<float>(span.tw);
        th = static_cast<float>(span.th);
        span.dudx = static_cast<int64_t>(std::llround(pu.dx * tw * 65536.0f));
        span.dvdx = static_cast<int64_t>(std::llround(-pv.dx * th * 65536.0f));
    }
    if (cm == ColorMode::Varying) {
        span.drdx = pr.dx;
        span.dgdx = pg.dx;
        span.dbdx = pb.dx;
        span.dadx = pa.dx;
    }

    // Edges as x(y) lines; the span of a row lies between the crossings of the row centre.
    const RasterVertex* v[3] = {&a, &b, &c};
    std::sort(v, v + 3, [](const RasterVertex* p, const RasterVertex* q) { return p->y < q->y; });
    auto xAt = [](const RasterVertex* p, const RasterVertex* q, float y) {
        float dy = q->y - p->y;
        if (std::fabs(dy) < 1e-12f) return p->x;
        return p->x + (q->x - p->x) * (y - p->y) / dy;
    };
    for (int y = y0; y < y1; ++y) {
        float yc = static_cast<float>(y) + 0.5f;
        float xl = xAt(v[0], v[2], yc);
        float xr = yc < v[1]->y ? xAt(v[0], v[1], yc) : xAt(v[1], v[2], yc);
        if (xl > xr) std::swap(xl, xr);
        int x0 = std::max(cx0, static_cast<int>(std::ceil(xl - 0.5f)));
        int x1 = std::min(cx1, static_cast<int>(std::ceil(xr - 0.5f)));
        if (x0 >= x1) continue;
        float xc = static_cast<float>(x0) + 0.5f;
        span.dst = target.row(y) + x0;
        span.count = x1 - x0;
        if (textured) {
            span.u = static_cast<int64_t>(std::llround(static_cast<double>(pu.At(xc, yc, a.x, a.y)) * tw * 65536.0));
            span.v = static_cast<int64_t>(
                std::llround((1.0 - static_cast<double>(pv.At(xc, yc, a.x, a.y))) * th * 65536.0));
        }
        if (cm == ColorMode::Varying) {
            span.r = pr.At(xc, yc, a.x, a.y);
            span.g = pg.At(xc, yc, a.x, a.y);
            span.b = pb.At(xc, yc, a.x, a.y);
            span.a = pa.At(xc, yc, a.x, a.y);
        }
        fn(span);
    }
}

}  // namespace

void Rasterizer::DrawTriangles(PixelBuffer& target, const RasterVertex* vertices, const int* indices, int indexCount,
                               const RasterState& state) {
    if (target.empty() || !vertices || !indices || indexCount < 3) return;
    int cx0 = std::max(0, state.clipX0), cy0 = std::max(0, state.clipY0);
    int cx1 = std::min(target.width(), state.clipX1), cy1 = std::min(target.height(), state.clipY1);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        DrawTriangle(target, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], state, cx0, cy0,
                     cx1, cy1);
    }
}

void Rasterizer::DrawQuad(PixelBuffer& target, const RasterVertex quad[4], const RasterState& state) {
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(target, quad, kIndices, 6, state);
}

void Rasterizer::FillRect(PixelBuffer& target, int x0, int y0, int x1, int y1, Color color, BlendMode blend,
                          const RasterState* clip) {
    int cx0 = 0, cy0 = 0, cx1 = target.width(), cy1 = target.height();
    if (clip) {
        cx0 = std::max(cx0, clip->clipX0);
        cy0 = std::max(cy0, clip->clipY0);
        cx1 = std::min(cx1, clip->clipX1);
        cy1 = std::min(cy1, clip->clipY1);
    }
    x0 = std::max(x0, cx0);
    y0 = std::max(y0, cy0);
    x1 = std::min(x1, cx1);
    y1 = std::min(y1, cy1);
    if (x0 >= x1 || y0 >= y1) return;
    uint32_t p = PixelBuffer::Pack(color);
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = target.row(y);
        if (blend == BlendMode::Opaque || (p >> 24) == 255u) {
            std::fill(row + x0, row + x1, p);
        } else if (p != 0) {
            for (int x = x0; x < x1; ++x) row[x] = blend == BlendMode::Additive ? AddSaturate(row[x], p) : Over(row[x], p);
        }
    }
}

}  // namespace engine
