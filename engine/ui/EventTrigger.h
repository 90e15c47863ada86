/*
 * Takes ten pointer events through the handler interfaces and funnels them into one private Fire,
 * which picks the entries whose type matches. The entries live in a public list that is filled
 * from authored data or through AddListener. Several entries may share a type, and each of them
 * runs.
 */
#pragma once
#include <functional>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/reflect/EditorEvent.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

enum class EventTriggerType {
    PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Drag, Drop, Scroll, UpdateSelected, Select,
    Deselect, Move, InitializePotentialDrag, BeginDrag, EndDrag, Submit, Cancel
};

// Runs authored calls (and listeners added in code, which receive the event's data) for the pointer events
// that reach its object.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
public:
    using Listener = std::function<void(BaseEventData&)>;

    // Ties one event type to an authored callback and to listeners added in code; either part may
    // be empty.
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        EditorEvent callback;
        std::vector<Listener> listeners;  // code only; not copied with the object
        // Registers the type and the callback but not the listeners, so reflected data does not
        // carry them.
        static void Reflect(TypeBuilder<Entry>& t);
    };

    static void Reflect(TypeBuilder<EventTrigger>& t);

    // Order matters, since Fire goes through the entries from first to last.
    std::vector<Entry> triggers;

    // Adds an entry of that type whose callback calls listener.
    void AddListener(EventTriggerType type, Listener listener);

    // These overrides exist whether or not an entry matches, so the component counts as a handler
    // for each of the events. A press on its object stops here and does not go on to a handler
    // further up, even when no entry asks for it.
    void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Fire(EventTriggerType::InitializePotentialDrag, e); }
    void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Fire(EventTriggerType::Drop, e); }

private:
    // Takes the base data type so that all listeners share one signature. The handlers above pass
    // a PointerEventData, so a listener that needs the position or click count has to cast down to
    // it.
    void Fire(EventTriggerType type, BaseEventData& data);
};

}  // namespace engine

// The names stand in the same order as the enumerators, so a value added, removed or moved there
// needs the same change here.
BRAMBLIX_ENUM_NAMES(engine::EventTriggerType, "PointerEnter", "PointerExit", "PointerDown", "PointerUp",
                    "PointerClick", "Drag", "Drop", "Scroll", "UpdateSelected", "Select", "Deselect", "Move",
                    "InitializePotentialDrag", "BeginDrag", "EndDrag", "Submit", "Cancel");
