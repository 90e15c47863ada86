#pragma once
#include "engine/math/Vector.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/ui/Button.h"

// A button that fires when the finger is lifted near where it went down, wherever that is and whether or
// not the button is interactable; the ordinary click does nothing. Pedal-like buttons on small screens miss
// fewer presses this way.
class QuickPressButton final : public engine::Button {
public:
    static void Reflect(engine::TypeBuilder<QuickPressButton>& t);

    // Largest pointer travel in screen pixels between press and release that still counts as a press.
    float maximumDistance = 1.0f;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

private:
    engine::Vector2 position;
};
