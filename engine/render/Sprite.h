#pragma once
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

namespace engine {

// A rectangle of a texture with a pivot and a size in world units. Sprites come from PNG files (the whole
// image; a sibling "<name>.sprite.json" gives {"pixelsPerUnit":100,"pivot":[0.5,0.5],"border":[l,b,r,t]} and
// optionally "filter":"Point" and "wrap":"Repeat") or from sprite sheets.
class Sprite : public Asset {
public:
    Sprite() = default;
    // rect in texture pixels from the bottom left; pivot 0..1 from the rect's bottom left; border in pixels
    // (left, bottom, right, top) for 9-slicing.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f, Vector4 border = {});
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vector4 border() const { return border_; }
    bool hasBorder() const { return border_.x > 0 || border_.y > 0 || border_.z > 0 || border_.w > 0; }
    // Nothing to draw: no texture, an empty texture or an empty rectangle.
    bool empty() const;
    // Size in world units.
    Vector2 size() const;
    // rect as 0..1 texture coordinates (xMin, yMin, xMax, yMax).
    Vector4 uvRect() const;

    // The ".png" loader: a missing or unreadable image logs one message and loads as an empty sprite, so
    // that scenes using it still load and draw everything else.
    static std::shared_ptr<Asset> LoadPng(const std::string& path, std::string* error);

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_{};
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.0f;
    Vector4 border_{};
};

}  // namespace engine
