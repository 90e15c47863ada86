/*
 * Widens a button's touch area with an invisible child object whose pointer presses, releases and
 * clicks are sent on to the button. Awake first raises width and height to the button's own
 * rectangle, and only then builds the child, which takes its size from them. The child's event
 * trigger gets one listener per event type, each calling the matching handler on the button.
 */
#include "framework/ui/ButtonHitZone.h"

#include <algorithm>

#include "engine/reflect/Reflect.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/RectTransform.h"

namespace OrvandiLib::UI {
namespace {

template <class Handler>
void addEventTriggerListener(engine::EventTrigger& trigger, engine::EventTriggerType type,
                             engine::GameObject* button, void (Handler::*method)(engine::PointerEventData&)) {
    // The listener outlives this call, so it captures a Ref and tests it on each event before
    // using the button.
    engine::Ref<engine::GameObject> target(button);
    trigger.AddListener(type, [target, method](engine::BaseEventData& data) {
        // Events arrive as the base type; one that is not a pointer event is dropped, since the
        // handlers take PointerEventData.
        if (auto* pointer = dynamic_cast<engine::PointerEventData*>(&data); pointer && target) {
            engine::ExecuteEvents::Execute<Handler>(target.get(), *pointer, method);
        }
    });
}

}  // namespace

void ButtonHitZone::EmptyGraphic::Reflect(engine::TypeBuilder<EmptyGraphic>& t) { t.Base<engine::Graphic>(); }

void ButtonHitZone::Reflect(engine::TypeBuilder<ButtonHitZone>& t) {
    t.Field("width", &ButtonHitZone::width).Field("height", &ButtonHitZone::height);
}

void ButtonHitZone::Awake() {
    // Raised here rather than by an editor: whatever was authored, the area covers the button itself.
    if (auto* own = dynamic_cast<engine::RectTransform*>(transform())) {
        // An authored width of 40 on a button 120 wide becomes 120, while 200 stays 200.
        width = std::max(width, own->rect().width);
        height = std::max(height, own->rect().height);
    }
    createHitZone();
}

void ButtonHitZone::createHitZone() {
    engine::GameObject* zone = engine::GameObject::Create("Button Hit Zone", transform());
    auto* rect = zone->AddComponent<engine::RectTransform>();
    rect->SetLocalPosition({0.0f, 0.0f, 0.0f});
    rect->SetLocalScale({1.0f, 1.0f, 1.0f});
    rect->SetSizeDelta({width, height});
    zone->AddComponent<EmptyGraphic>();
    auto* trigger = zone->AddComponent<engine::EventTrigger>();
    engine::GameObject* button = gameObject();
    addEventTriggerListener(*trigger, engine::EventTriggerType::PointerDown, button,
                            &engine::IPointerDownHandler::OnPointerDown);
    addEventTriggerListener(*trigger, engine::EventTriggerType::PointerUp, button,
                            &engine::IPointerUpHandler::OnPointerUp);
    addEventTriggerListener(*trigger, engine::EventTriggerType::PointerClick, button,
                            &engine::IPointerClickHandler::OnPointerClick);
}

}  // namespace OrvandiLib::UI
