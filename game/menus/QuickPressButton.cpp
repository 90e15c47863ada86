/*
 * OnPointerDown remembers where the press began, and OnPointerUp measures the travel from there
 * and invokes onClick itself.
 */
#include "game/menus/QuickPressButton.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/PointerEventData.h"

void QuickPressButton::Reflect(engine::TypeBuilder<QuickPressButton>& t) {
    t.Base<engine::Button>().Field("maximumDistance", &QuickPressButton::maximumDistance);
}

void QuickPressButton::OnPointerDown(engine::PointerEventData& eventData) {
    engine::Button::OnPointerDown(eventData);
    position = eventData.position;
}

void QuickPressButton::OnPointerUp(engine::PointerEventData& eventData) {
    engine::Button::OnPointerUp(eventData);
    // The limit itself does not count: with the default 1.0, a travel of 0.5 fires and 1.0 does
    // not.
    if (engine::Vector2::Distance(eventData.position, position) < maximumDistance) onClick.Invoke();
}

void QuickPressButton::OnPointerClick(engine::PointerEventData&) {}
