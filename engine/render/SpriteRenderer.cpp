/*
 * Places a sprite in the world and draws it. LocalRect gives the rectangle around the pivot, and
 * both WorldBounds, for culling, and Render start from it and apply Flip before their own
 * transform, so the bounds fit what is drawn. Render builds a new mesh on each call through
 * SpriteGeometry and passes it to Draw2D.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/reflect/Reflect.h"
#include "engine/render/Draw2D.h"

namespace engine {

// The pivot lands on the local origin: a size of 2 by 1 with pivot (0.5, 0) gives (-1, 0, 1, 1).
Vector4 SpriteRenderer::LocalRect() const {
    if (!sprite) return {};
    Vector2 s = drawMode == SpriteDrawMode::Simple ? sprite->size() : size;
    Vector2 p = sprite->pivot();
    return {-p.x * s.x, -p.y * s.y, (1.0f - p.x) * s.x, (1.0f - p.y) * s.y};
}

// Scaling by -1 mirrors about the local origin, which is the pivot, so an off-centre sprite swings
// to the other side of it.
Matrix2D SpriteRenderer::Flip() const { return Matrix2D::Scale({flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f}); }

bool SpriteRenderer::WorldBounds(Vector4& bounds) const {
    // Culling asks before drawing, so it must not decode a picture that is off screen: a sprite still waiting
    // for its pixels is taken at its header's size.
    const bool nothing = !sprite || !sprite->texture() || sprite->rect().width <= 0.0f ||
                         sprite->rect().height <= 0.0f || (sprite->texture()->decoded() && sprite->texture()->empty());
    if (nothing) {
        // Nothing to draw still returns true, with a zero rectangle as the bounds.
        bounds = {};
        return true;
    }
    bounds = MappedBounds(LocalToWorld() * Flip(), LocalRect());
    return true;
}

void SpriteRenderer::Render(const RenderContext& context) {
    if (!sprite || sprite->empty() || color.a <= 0.0f) return;
    Mesh2D mesh;
    Vector4 r = LocalRect();
    // World units per sprite pixel: at 100 pixels per unit, a border of 8 pixels is 0.08 units
    // wide.
    const float pixelSize = 1.0f / sprite->pixelsPerUnit();
    switch (drawMode) {
        case SpriteDrawMode::Simple: SpriteGeometry::Simple(*sprite, r, mesh); break;
        case SpriteDrawMode::Sliced: SpriteGeometry::Sliced(*sprite, r, pixelSize, true, mesh); break;
        case SpriteDrawMode::Tiled: SpriteGeometry::Tiled(*sprite, r, pixelSize, mesh); break;
    }
    Matrix2D xf = LocalToPixel(context) * Flip();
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
