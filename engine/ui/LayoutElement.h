#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Sizes an element offers to a layout group that controls its children's sizes. Negative: no opinion.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float minWidth() const { return -1.0f; }
    virtual float preferredWidth() const { return -1.0f; }
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return -1.0f; }
    virtual float preferredHeight() const { return -1.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    // Where several components of one object answer, the highest priority with an opinion wins.
    virtual int layoutPriority() const { return 0; }
};

// Authored sizes for one element of a layout, or leaving it out of the layout altogether.
class LayoutElement : public Behaviour, public ILayoutElement {
public:
    static void Reflect(TypeBuilder<LayoutElement>& t);

    bool ignoreLayout = false;
    float minWidthValue = -1.0f;
    float minHeightValue = -1.0f;
    float preferredWidthValue = -1.0f;
    float preferredHeightValue = -1.0f;
    float flexibleWidthValue = -1.0f;
    float flexibleHeightValue = -1.0f;
    int priority = 1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return priority; }
};

// The sizes a layout group reads from a child: the answers of its enabled layout elements (0 without any).
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);  // never below the minimum
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static bool IgnoresLayout(const RectTransform& rect);
};

}  // namespace engine
