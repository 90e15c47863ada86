/*
 * Walks from an object up through its ancestors and folds the enabled groups it meets into one
 * result: alphas multiply, while a flag stays true only if all visited groups have it set. With no
 * groups the results are 1 and true.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/object/GameObject.h"

namespace engine {

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
template <class F>
void ForEachGroup(const GameObject* object, F&& visit) {
    for (const GameObject* g = object; g; g = g->parent()) {
        for (CanvasGroup* group : g->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            visit(*group);
            // The visit comes first, so a group that ignores its parents still counts itself; the
            // return also skips later groups on the same object.
            if (group->ignoreParentGroups) return;
        }
    }
}
}  // namespace

float CanvasGroup::AlphaAt(const GameObject* object) {
    float a = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject* object) {
    bool on = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject* object) {
    bool on = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

}  // namespace engine
