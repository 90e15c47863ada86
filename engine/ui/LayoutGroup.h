#pragma once
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    static void Reflect(TypeBuilder<RectOffset>& t);
};

// Places the active children of its element. The UI pass runs it top-down each frame before children lay
// out their own children; laid-out children are anchored to the parent's top-left corner.
class LayoutGroup : public Behaviour, public ILayoutElement {
public:
    static void Reflect(TypeBuilder<LayoutGroup>& t);

    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Positions and sizes the children now.
    virtual void SetLayout() = 0;

    RectTransform* rectTransform() const;
    // Children that take part: active, with a rectangle, not ignoring layout; in sibling order.
    std::vector<RectTransform*> rectChildren() const;

protected:
    // Offset from the start edge (left, or top) of the content block of the given size on an axis.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    // Anchors the child to the top-left corner and places it pos from the start edge along the axis; a
    // negative size keeps the child's own size.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size = -1.0f);
};

}  // namespace engine
