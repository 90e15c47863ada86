#pragma once
#include <memory>

#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Canvas;
class Material;
class Texture;

// Base of everything a canvas draws and a pointer can hit: a colour, whether it takes pointer hits, and the
// geometry it fills its rectangle with.
class Graphic : public Behaviour {
public:
    static void Reflect(TypeBuilder<Graphic>& t);

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }
    // Drawn through this material's effect; none: the plain look.
    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    // A run-time multiplier on the colour that buttons and sliders use for their state tints.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    RectTransform* rectTransform() const;
    // The nearest canvas at or above this element; null outside any canvas.
    Canvas* canvas() const;

    // Geometry in local rectangle space. The default is one quad over the rectangle in the graphic's colour.
    virtual void PopulateMesh(UiMesh& mesh);
    // What the mesh samples; null draws plain colour.
    virtual const Texture* mainTexture() { return nullptr; }
    // Whether a point (world space; pixels for screen canvases) counts as a hit. The rectangle by default.
    virtual bool Raycast(Vector2 worldPoint) const;

    // Order inside its canvas from the last UI pass (-1 when not drawn).
    int depth() const { return depth_; }
    void SetDepth(int d) { depth_ = d; }

    void Awake() override;

protected:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
    Color tint_ = Color::white();

private:
    int depth_ = -1;
};

}  // namespace engine
