#pragma once
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

class Sprite;

// A sprite (or, without one, plain colour) over the element's rectangle: stretched, 9-sliced, tiled, or partly
// shown as fill bars and round timers do.
class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    static void Reflect(TypeBuilder<Image>& t);

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool v) { fillCenter_ = v; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial90: corners 0 bottom-left, 1 top-left,
    // 2 top-right, 3 bottom-right; Radial180: 0 bottom, 1 left, 2 top, 3 right; Radial360: 0 bottom, 1 right,
    // 2 top, 3 left.
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) { fillOrigin_ = o; }
    // 0..1; values outside show nothing or everything.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float a) { fillAmount_ = a; }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { fillClockwise_ = v; }
    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    void SetPixelsPerUnitMultiplier(float v) { pixelsPerUnitMultiplier_ = v; }

    // Sprite pixels per rectangle unit: the sprite's pixels per unit over the canvas's reference, times the
    // multiplier. Borders and tiles keep their pixel size on a canvas of reference pixels per unit.
    float pixelsPerUnit() const;

    void PopulateMesh(UiMesh& mesh) override;
    const Texture* mainTexture() override;

    float minWidth() const override;
    float preferredWidth() const override;
    float minHeight() const override;
    float preferredHeight() const override;

private:
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    float pixelsPerUnitMultiplier_ = 1.0f;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::Image::Type, "Simple", "Sliced", "Tiled", "Filled");
BRAMBLIX_ENUM_NAMES(engine::Image::FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360");
