/*
 * Answers a layout group's size questions about one element by scanning that element's components.
 * Each size query hands a small getter to the shared Property scan, which asks the components that
 * implement ILayoutElement and settles competing answers by priority. Nothing is cached, so a
 * changed field or a disabled component counts from the next query on.
 */
#include "engine/ui/LayoutElement.h"

#include <algorithm>

#include "engine/object/GameObject.h"

namespace engine {

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& t) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidthValue)
        .Field("minHeight", &LayoutElement::minHeightValue)
        .Field("preferredWidth", &LayoutElement::preferredWidthValue)
        .Field("preferredHeight", &LayoutElement::preferredHeightValue)
        .Field("flexibleWidth", &LayoutElement::flexibleWidthValue)
        .Field("flexibleHeight", &LayoutElement::flexibleHeightValue)
        .Field("layoutPriority", &LayoutElement::priority);
}

namespace {
template <class F>
float Property(const RectTransform& rect, F&& get) {
    float value = 0.0f;
    int best = -1 << 30;
    bool any = false;
    for (const auto& c : rect.gameObject()->components()) {
        auto* e = dynamic_cast<const ILayoutElement*>(c.get());
        if (!e || c->isMarkedForDestroy()) continue;
        // Components that are not Behaviours have no enabled flag and always take part; the static
        // cast relies on the isBehaviour() test before it.
        if (c->isBehaviour() && !static_cast<const Behaviour*>(c.get())->enabled()) continue;
        float v = get(*e);
        // Dropped before priorities are compared, so it cannot mask a weaker answer: -1 at
        // priority 1 and 40 at priority 0 give 40.
        if (v < 0.0f) continue;
        if (!any || e->layoutPriority() > best) {
            value = v;
            best = e->layoutPriority();
            any = true;
        } else if (e->layoutPriority() == best) {
            // Ties take the larger size, whatever the component order: 30 and 50 give 50.
            value = std::max(value, v);
        }
    }
    return value;
}
}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? Property(rect, [](const ILayoutElement& e) { return e.minWidth(); })
                     : Property(rect, [](const ILayoutElement& e) { return e.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    float p = axis == 0 ? Property(rect, [](const ILayoutElement& e) { return e.preferredWidth(); })
                        : Property(rect, [](const ILayoutElement& e) { return e.preferredHeight(); });
    // The two figures may come from different components and disagree: preferred 20 with minimum
    // 35 gives 35.
    return std::max(p, GetMinSize(rect, axis));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? Property(rect, [](const ILayoutElement& e) { return e.flexibleWidth(); })
                     : Property(rect, [](const ILayoutElement& e) { return e.flexibleHeight(); });
}

bool LayoutUtility::IgnoresLayout(const RectTransform& rect) {
    for (LayoutElement* e : rect.gameObject()->GetComponents<LayoutElement>()) {
        if (e->enabled() && e->ignoreLayout) return true;
    }
    return false;
}

}  // namespace engine
