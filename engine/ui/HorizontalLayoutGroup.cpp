/*
 * Sizes and places children in a row or column, treating width (axis 0) and height (axis 1)
 * separately. ChildSizes() gives one child's min, preferred and flexible size, Totals() combines
 * them for the group, and SetChildrenAlongAxis() shares out the real rectangle by those totals.
 * Along the stacking direction sizes add up; across it each child is fitted on its own.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <algorithm>

namespace engine {

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
    t.Base<LayoutGroup>()
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
        .Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
}

void HorizontalLayoutGroup::Reflect(TypeBuilder<HorizontalLayoutGroup>& t) { t.Base<HorizontalOrVerticalLayoutGroup>(); }
void VerticalLayoutGroup::Reflect(TypeBuilder<VerticalLayoutGroup>& t) { t.Base<HorizontalOrVerticalLayoutGroup>(); }

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child,
                                                                                   int axis) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    Sizes s;
    // A child the group does not control has a fixed size, so min and preferred are both its own
    // size.
    if (!control) {
        s.min = axis == 0 ? child.sizeDelta().x : child.sizeDelta().y;
        s.preferred = s.min;
    } else {
        s.min = LayoutUtility::GetMinSize(child, axis);
        s.preferred = LayoutUtility::GetPreferredSize(child, axis);
        s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Force-expand gives a child at least one share of the spare room, even if it asks for none.
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::Totals(int axis) const {
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // True for the axis across the stacking direction: height in a row, width in a column.
    bool alongOther = isVertical() != (axis == 1);
    Sizes t{pad, pad, 0.0f};
    std::vector<RectTransform*> children = rectChildren();
    for (RectTransform* c : children) {
        Sizes s = ChildSizes(*c, axis);
        if (alongOther) {
            t.min = std::max(s.min + pad, t.min);
            t.preferred = std::max(s.preferred + pad, t.preferred);
            t.flexible = std::max(s.flexible, t.flexible);
        } else {
            t.min += s.min + spacing;
            t.preferred += s.preferred + spacing;
            t.flexible += s.flexible;
        }
    }
    // The loop added one spacing too many. Three children of 100 with spacing 10 and padding 20
    // give 20 + 330 - 10 = 340.
    if (!alongOther && !children.empty()) {
        t.min -= spacing;
        t.preferred -= spacing;
    }
    // Keeps preferred from falling below min, so the division for minMaxLerp has no negative
    // divisor.
    t.preferred = std::max(t.min, t.preferred);
    return t;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    float size = axis == 0 ? rt->rect().width : rt->rect().height;
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOther = isVertical() != (axis == 1);
    std::vector<RectTransform*> children = rectChildren();
    if (reverseArrangement) std::reverse(children.begin(), children.end());

    if (alongOther) {
        float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* c : children) {
            Sizes s = ChildSizes(*c, axis);
            // With size 100 and padding 20, inner is 80: a child with min 20 and preferred 50 gets
            // 50, or 80 if flexible, and one with min 90 gets 90 and overflows. The inner max
            // calls keep the upper bound at or above s.min, as std::clamp requires.
            float required = std::clamp(inner, s.min, s.flexible > 0.0f ? std::max(size, s.min) : std::max(s.preferred, s.min));
            float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*c, axis, start, required);
            } else {
                float own = axis == 0 ? c->sizeDelta().x : c->sizeDelta().y;
                // The child keeps its size and is shifted inside its slot: a slot of 100, a child
                // of 60 and alignment 0.5 move it by 20.
                SetChildAlongAxis(*c, axis, start + (required - own) * alignment);
            }
        }
        return;
    }

    Sizes total = Totals(axis);
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexibleMultiplier = 0.0f;
    float surplus = size - total.preferred;
    if (surplus > 0.0f) {
        if (total.flexible == 0.0f) {
            // Nobody takes the spare room, so the whole block is aligned instead. Totals include
            // padding, which is taken off for GetStartOffset.
            pos = GetStartOffset(axis, total.preferred - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
        } else {
            // Spare room per flexible unit: 100 left over with flexible sizes 1 and 3 gives 25 and
            // 75.
            flexibleMultiplier = surplus / total.flexible;
        }
    }
    // How far all children grow from min towards preferred: total min 100, preferred 300 and size
    // 200 give 0.5. Below the total min it stays 0, so children keep their min and overflow. The
    // inequality test avoids dividing by zero.
    float minMaxLerp = 0.0f;
    if (total.min != total.preferred) minMaxLerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    for (RectTransform* c : children) {
        Sizes s = ChildSizes(*c, axis);
        float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*c, axis, pos, childSize);
        } else {
            float own = axis == 0 ? c->sizeDelta().x : c->sizeDelta().y;
            SetChildAlongAxis(*c, axis, pos + (childSize - own) * alignment);
        }
        // Advances by the slot, not the child's own size, so uncontrolled children stay spaced by
        // their slots.
        pos += childSize + spacing;
    }
}

// Widths go first because a child's preferred height may depend on the width it has just been
// given, as in GridLayoutGroup.
void HorizontalLayoutGroup::SetLayout() {
    SetChildrenAlongAxis(0);
    SetChildrenAlongAxis(1);
}

void VerticalLayoutGroup::SetLayout() {
    SetChildrenAlongAxis(0);
    SetChildrenAlongAxis(1);
}

}  // namespace engine
