/*
 * Declares the row and column layouts, which share all their arithmetic in one base class and
 * differ just in what isVertical() answers. The size queries report upwards what the children
 * need, while SetLayout() hands the available room down to them.
 */
#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine {

// Lays children out in a row (or a column): fixed sizes, or sizes the group controls from the children's
// min/preferred/flexible answers, spreading spare room over flexible children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);

    float spacing = 0.0f;
    // Expanding counts a child as flexible by at least 1, so spare room is spread even over
    // children that ask for none.
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    // When off, children keep their own size on that axis and are only positioned.
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool reverseArrangement = false;

    // Each query walks all children again; no totals are stored, so there is nothing to
    // invalidate.
    float minWidth() const override { return Totals(0).min; }
    float preferredWidth() const override { return Totals(0).preferred; }
    float flexibleWidth() const override { return Totals(0).flexible; }
    float minHeight() const override { return Totals(1).min; }
    float preferredHeight() const override { return Totals(1).preferred; }
    float flexibleHeight() const override { return Totals(1).flexible; }

protected:
    struct Sizes {
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
    };
    Sizes ChildSizes(const RectTransform& child, int axis) const;
    Sizes Totals(int axis) const;
    void SetChildrenAlongAxis(int axis);
    virtual bool isVertical() const = 0;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static void Reflect(TypeBuilder<HorizontalLayoutGroup>& t);
    void SetLayout() override;

protected:
    bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static void Reflect(TypeBuilder<VerticalLayoutGroup>& t);
    void SetLayout() override;

protected:
    bool isVertical() const override { return true; }
};

}  // namespace engine
