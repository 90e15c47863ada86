#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/reflect/Reflect.h"
#include "engine/render/Draw2D.h"

namespace engine {

Vector4 SpriteRenderer::LocalRect() const {
    if (!sprite) return {};
    Vector2 s = drawMode == SpriteDrawMode::Simple ? sprite->size() : size;
    Vector2 p = sprite->pivot();
    return {-p.x * s.x, -p.y * s.y, (1.0f - p.x) * s.x, (1.0f - p.y) * s.y};
}

bool SpriteRenderer::WorldBounds(Vector4& bounds) const {
    if (!sprite || sprite->empty()) {
        bounds = {};
        return true;
    }
    Vector4 r = LocalRect();
    Matrix2D m = PlacementOf(transform()).matrix * Matrix2D::Scale({flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f});
    Vector2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.z, r.y}), m.Apply({r.z, r.w}), m.Apply({r.x, r.w})};
    bounds = {c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vector2& p : c) {
        bounds.x = std::min(bounds.x, p.x);
        bounds.y = std::min(bounds.y, p.y);
        bounds.z = std::max(bounds.z, p.x);
        bounds.w = std::max(bounds.w, p.y);
    }
    return true;
}

void SpriteRenderer::Render(const RenderContext& context) {
    if (!sprite || sprite->empty() || color.a <= 0.0f) return;
    Mesh2D mesh;
    Vector4 r = LocalRect();
    const float pixelSize = 1.0f / sprite->pixelsPerUnit();
    switch (drawMode) {
        case SpriteDrawMode::Simple: SpriteGeometry::Simple(*sprite, r, mesh); break;
        case SpriteDrawMode::Sliced: SpriteGeometry::Sliced(*sprite, r, pixelSize, true, mesh); break;
        case SpriteDrawMode::Tiled: SpriteGeometry::Tiled(*sprite, r, pixelSize, mesh); break;
    }
    Matrix2D flip = Matrix2D::Scale({flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f});
    Matrix2D xf = context.worldToPixel * PlacementOf(transform()).matrix * flip;
    Draw2D::DrawMesh(mesh, xf, sprite->texture().get(), color, drawMaterial());
}

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("drawMode", &SpriteRenderer::drawMode)
        .Field("size", &SpriteRenderer::size);
}

}  // namespace engine
