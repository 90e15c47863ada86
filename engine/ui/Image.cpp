/*
 * Builds the mesh for a picture or a plain coloured box and reports the sizes a layout should give
 * it. PopulateMesh() takes the rectangle, optionally narrows it to the sprite's aspect, lets
 * SpriteGeometry produce positions and texture coordinates for the chosen type, and copies them
 * out with the graphic's colour. pixelsPerUnit() links the two halves: drawn borders and the
 * layout sizes both scale by it.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"

namespace engine {

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Field("sprite", &Image::sprite_)
        .Field("imageType", &Image::type_)  // "type" names the component in scene files
        .Field("preserveAspect", &Image::preserveAspect_)
        .Field("fillCenter", &Image::fillCenter_)
        .Field("fillMethod", &Image::fillMethod_)
        .Field("fillOrigin", &Image::fillOrigin_)
        .Field("fillAmount", &Image::fillAmount_)
        .Field("fillClockwise", &Image::fillClockwise_)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier_);
}

namespace {
// Stand-in geometry source for images without a sprite: they fill, slice and tile as plain colour.
const Sprite& WhiteSprite() {
    // Built on first use and shared by every image without a sprite.
    static std::shared_ptr<Sprite> sprite = [] {
        auto tex = Texture::Create(1, 1);
        tex->SetPixel(0, 0, Color::white());
        tex->Apply();
        return Sprite::Create(tex);
    }();
    return *sprite;
}

// Maps by name, so the two enums need not keep the same order. A value outside the enum falls back
// to Horizontal.
FillMethod ToRenderFill(Image::FillMethod m) {
    switch (m) {
        case Image::FillMethod::Horizontal: return FillMethod::Horizontal;
        case Image::FillMethod::Vertical: return FillMethod::Vertical;
        case Image::FillMethod::Radial90: return FillMethod::Radial90;
        case Image::FillMethod::Radial180: return FillMethod::Radial180;
        case Image::FillMethod::Radial360: return FillMethod::Radial360;
    }
    return FillMethod::Horizontal;
}
}  // namespace

// Sprite pixels per canvas unit: a sprite of 200 against a reference of 100, with multiplier 1,
// gives 2, so 200 pixels cover 100 units. Callers divide by the result, hence the fallback to 1
// for zero, negative or non-finite values.
float Image::pixelsPerUnit() const {
    float spritePpu = sprite_ ? sprite_->pixelsPerUnit() : 100.0f;
    float reference = 100.0f;
    if (Canvas* c = canvas()) reference = c->rootCanvas()->referencePixelsPerUnit();
    float ppu = (reference > 0.0f ? spritePpu / reference : 1.0f) * pixelsPerUnitMultiplier_;
    return ppu > 0.0f && std::isfinite(ppu) ? ppu : 1.0f;
}

const Texture* Image::mainTexture() {
    // Null here means plain colour, which suits an image without a sprite; for an empty sprite
    // PopulateMesh() produces no geometry at all.
    if (!sprite_ || sprite_->empty()) return nullptr;
    return sprite_->texture().get();
}

void Image::PopulateMesh(UiMesh& mesh) {
    mesh.Clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    // Written as a negation so that NaN is rejected too; the aspect ratio below divides by the
    // height.
    if (!(r.width > 0.0f) || !(r.height > 0.0f)) return;
    // A sprite that failed to load draws nothing rather than a white box.
    if (sprite_ && sprite_->empty()) return;
    const Sprite& s = sprite_ ? *sprite_ : WhiteSprite();

    // Sliced and tiled images adapt to any rectangle, so the aspect matters just for the other two
    // types.
    if (preserveAspect_ && sprite_ && (type_ == Type::Simple || type_ == Type::Filled)) {
        Rect sr = s.rect();
        if (sr.width > 0.0f && sr.height > 0.0f) {
            float spriteRatio = sr.width / sr.height;
            float rectRatio = r.width / r.height;
            Vector2 p = rt->pivot();
            if (spriteRatio > rectRatio) {
                float h = r.width / spriteRatio;
                // Shrinks around the pivot, which stays where it was: a 200x100 sprite in a
                // 100x100 rectangle gets height 50, and with pivot 0.5 the bottom edge rises by
                // 25.
                r.y += (r.height - h) * p.y;
                r.height = h;
            } else {
                float w = r.height * spriteRatio;
                r.x += (r.width - w) * p.x;
                r.width = w;
            }
        }
    }

    Vector4 box{r.xMin(), r.yMin(), r.xMax(), r.yMax()};
    float pixelSize = 1.0f / pixelsPerUnit();
    Mesh2D geometry;
    switch (type_) {
        case Type::Simple: SpriteGeometry::Simple(s, box, geometry); break;
        case Type::Sliced: SpriteGeometry::Sliced(s, box, pixelSize, fillCenter_, geometry); break;
        case Type::Tiled: {
            // Tiles too small for the rectangle (a sprite of huge pixels per unit) would make millions of
            // pieces; past a few thousand they grow instead.
            Rect sr = s.rect();
            Vector4 b = s.border();
            // One tile is the part of the sprite inside its borders: x and z are taken off the
            // width, y and w off the height.
            float tileW = (sr.width - b.x - b.z) * pixelSize, tileH = (sr.height - b.y - b.w) * pixelSize;
            if (tileW > 0.0f && tileH > 0.0f) {
                float tiles = (r.width / tileW) * (r.height / tileH);
                constexpr float kMaxTiles = 4096.0f;
                // The square root is there because the factor applies to both directions: 16384
                // tiles are 4 times the limit, so pixelSize doubles, each direction holds half as
                // many, and 4096 remain.
                if (tiles > kMaxTiles) pixelSize *= std::sqrt(tiles / kMaxTiles);
            }
            SpriteGeometry::Tiled(s, box, pixelSize, geometry);
            break;
        }
        case Type::Filled:
            SpriteGeometry::Filled(s, box, ToRenderFill(fillMethod_), fillOrigin_, fillAmount_, fillClockwise_, geometry);
            break;
    }
    mesh.vertices.reserve(geometry.positions.size());
    for (size_t i = 0; i < geometry.positions.size(); ++i) {
        mesh.vertices.push_back({geometry.positions[i], geometry.uvs[i], color_});
    }
    // The indices can be taken over unchanged, since the mesh was cleared and the vertices were
    // copied in the same order.
    mesh.indices = std::move(geometry.indices);
}

// Sliced and tiled images need room for their borders; others can shrink to nothing. Borders of 10
// and 10 at 2 pixels per unit need 10 units.
float Image::minWidth() const {
    if (!sprite_ || (type_ != Type::Sliced && type_ != Type::Tiled)) return 0.0f;
    return (sprite_->border().x + sprite_->border().z) / pixelsPerUnit();
}

float Image::minHeight() const {
    if (!sprite_ || (type_ != Type::Sliced && type_ != Type::Tiled)) return 0.0f;
    return (sprite_->border().y + sprite_->border().w) / pixelsPerUnit();
}

// The middle of a sliced or tiled image fills whatever room there is, so it asks for no more than
// its borders. Other types ask for the sprite's own size.
float Image::preferredWidth() const {
    if (!sprite_) return 0.0f;
    if (type_ == Type::Sliced || type_ == Type::Tiled) return minWidth();
    return sprite_->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    if (!sprite_) return 0.0f;
    if (type_ == Type::Sliced || type_ == Type::Tiled) return minHeight();
    return sprite_->rect().height / pixelsPerUnit();
}

}  // namespace engine
