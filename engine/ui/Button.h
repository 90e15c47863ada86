#pragma once
#include "engine/reflect/EditorEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A control that runs its click event when pressed and released over it, if it is interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    static void Reflect(TypeBuilder<Button>& t);

    EditorEvent onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    // What a click does: the event, if the button is active and interactable.
    void Press();
};

}  // namespace engine
