/*
 * Stores each listener as an entry of its own; when an event fires, matching entries run in list
 * order, the authored callback before the code listeners.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

void EventTrigger::Entry::Reflect(TypeBuilder<Entry>& t) {
    t.Field("eventID", &Entry::eventID).Field("callback", &Entry::callback);
}

void EventTrigger::Reflect(TypeBuilder<EventTrigger>& t) { t.Field("triggers", &EventTrigger::triggers); }

void EventTrigger::AddListener(EventTriggerType type, Listener listener) {
    Entry e;
    e.eventID = type;
    e.listeners.push_back(std::move(listener));
    triggers.push_back(std::move(e));
}

void EventTrigger::Fire(EventTriggerType type, BaseEventData& data) {
    // By index and with copies: a callback may add entries or destroy this object.
    Ref<EventTrigger> self(this);
    // The size is read again each round, so a matching entry appended by a callback still runs in
    // this pass.
    for (size_t i = 0; i < triggers.size(); ++i) {
        if (triggers[i].eventID != type) continue;
        EditorEvent callback = triggers[i].callback;
        std::vector<Listener> listeners = triggers[i].listeners;
        callback.Invoke();
        for (auto& l : listeners) l(data);
        // The list belongs to this object, so the loop must not touch it once a callback has
        // destroyed the trigger.
        if (!self) return;
    }
}

}  // namespace engine
