/*
 * Shared groundwork for layout groups: it picks the children that take part, works out where a
 * block of content starts, and writes each child's placement. A concrete group's SetLayout can
 * combine these helpers, which change only RectTransform fields, so the children move at their
 * next sync.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/object/GameObject.h"

namespace engine {

void RectOffset::Reflect(TypeBuilder<RectOffset>& t) {
    t.Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
}

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
    t.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
}

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    for (const auto& child : gameObject()->children()) {
        if (!child->activeSelf() || child->isMarkedForDestroy()) continue;
        auto* rt = dynamic_cast<RectTransform*>(child->transform());
        if (!rt || LayoutUtility::IgnoresLayout(*rt)) continue;
        out.push_back(rt);
    }
    return out;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalFraction(childAlignment) : VerticalFractionFromTop(childAlignment);
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    RectTransform* rt = rectTransform();
    if (!rt) return 0.0f;
    float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    float available = axis == 0 ? rt->rect().width : rt->rect().height;
    float surplus = available - required;
    // With width 200, padding 10 left and 20 right, and content 100, the surplus is 70; a fraction
    // of 0.5 starts at 10 + 35 = 45. Content that is too big makes the surplus negative, which
    // moves the start back by the same fraction.
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    Vector2 anchor{0.0f, 1.0f};
    Vector2 anchored = child.anchoredPosition();
    Vector2 delta = child.sizeDelta();
    if (size < 0.0f) size = axis == 0 ? delta.x : delta.y;
    if (axis == 0) {
        delta.x = size;
        anchored.x = pos + size * child.pivot().x;
    } else {
        delta.y = size;
        // Positions count down from the top while y points up, hence the signs: pos 10, size 40
        // and pivot 0.5 give -30.
        anchored.y = -pos - size * (1.0f - child.pivot().y);
    }
    // Both axes get the new anchors though only one is placed, so the other axis needs its own
    // call. With equal anchors, sizeDelta is the size itself.
    child.SetFieldsForLayout(anchor, anchor, anchored, delta);
}

}  // namespace engine
