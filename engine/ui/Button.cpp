/*
 * Pointer clicks and direct calls both end in Press, so the active and interactable checks apply
 * whichever way the button is pressed.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Base<Selectable>().Field("onClick", &Button::onClick).Method("Press", &Button::Press);
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
