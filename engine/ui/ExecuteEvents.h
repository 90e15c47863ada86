#pragma once
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

// Sends one kind of event to the components of an object that take it. Disabled behaviours and inactive
// objects take nothing.
class ExecuteEvents {
public:
    template <class I>
    static std::vector<I*> Handlers(GameObject* target) {
        std::vector<I*> out;
        if (!target || !target->activeInHierarchy()) return out;
        for (const auto& c : target->components()) {
            if (c->isMarkedForDestroy()) continue;
            if (c->isBehaviour() && !static_cast<Behaviour*>(c.get())->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<I*>(c.get())) out.push_back(h);
        }
        return out;
    }

    template <class I>
    static bool CanHandle(GameObject* target) {
        return !Handlers<I>(target).empty();
    }

    // Calls method on every handler of the target; true if there was one. A handler may destroy or deactivate
    // things; the list is taken before the first call.
    template <class I, class Data>
    static bool Execute(GameObject* target, Data& data, void (I::*method)(Data&)) {
        if (!target) return false;
        std::vector<I*> handlers = Handlers<I>(target);
        std::vector<Ref<Component>> alive;
        for (I* h : handlers) alive.emplace_back(dynamic_cast<Component*>(h));
        for (size_t i = 0; i < handlers.size(); ++i) {
            if (alive[i]) (handlers[i]->*method)(data);
        }
        return !handlers.empty();
    }

    // The target itself or its nearest ancestor that takes the event.
    template <class I>
    static GameObject* GetEventHandler(GameObject* start) {
        for (GameObject* g = start; g; g = g->parent()) {
            if (CanHandle<I>(g)) return g;
        }
        return nullptr;
    }

    // Executes on the nearest object up the hierarchy that takes the event; returns that object.
    template <class I, class Data>
    static GameObject* ExecuteHierarchy(GameObject* start, Data& data, void (I::*method)(Data&)) {
        GameObject* target = GetEventHandler<I>(start);
        if (target) Execute<I>(target, data, method);
        return target;
    }

    // The common cases by name.
    static bool PointerDown(GameObject* t, PointerEventData& d) { return Execute(t, d, &IPointerDownHandler::OnPointerDown); }
    static bool PointerUp(GameObject* t, PointerEventData& d) { return Execute(t, d, &IPointerUpHandler::OnPointerUp); }
    static bool PointerClick(GameObject* t, PointerEventData& d) { return Execute(t, d, &IPointerClickHandler::OnPointerClick); }
    static bool PointerEnter(GameObject* t, PointerEventData& d) { return Execute(t, d, &IPointerEnterHandler::OnPointerEnter); }
    static bool PointerExit(GameObject* t, PointerEventData& d) { return Execute(t, d, &IPointerExitHandler::OnPointerExit); }
};

}  // namespace engine
