/*
 * Supplies the default behaviour of a canvas element: one coloured quad over its rectangle, which
 * is also its hit area.
 */
#include "engine/ui/Graphic.h"

#include "engine/object/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color_)
        .Field("raycastTarget", &Graphic::raycastTarget_)
        .Field("material", &Graphic::material_);
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

// Vertices carry color_ alone, without tint_. Without a RectTransform the mesh stays empty.
void Graphic::PopulateMesh(UiMesh& mesh) {
    mesh.Clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    mesh.AddQuad({r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {0.0f, 0.0f}, {1.0f, 1.0f}, color_);
}

bool Graphic::Raycast(Vector2 worldPoint) const {
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsWorldPoint(worldPoint);
}

// The quad and the hit test both depend on a RectTransform; rectTransform() is null without one.
void Graphic::Awake() {
    if (!dynamic_cast<RectTransform*>(transform())) gameObject()->AddComponent<RectTransform>();
}

}  // namespace engine
