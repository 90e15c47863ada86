#pragma once
#include <string>

#include "engine/math/Vector.h"
#include "engine/object/Ref.h"

namespace engine {

class EventSystem;
class GameObject;
class Selectable;

// Keyboard and controller use of the UI, next to the pointer. The arrow keys, the d-pad and the left stick
// move a focus between the controls a pointer could reach right now (a popup's backdrop hides what lies under
// it), toward the nearest one in that direction; a focused horizontal slider takes left and right as value
// steps instead. Enter, Space or A presses the focused control as a click at its centre would; Escape or B
// presses the reachable control named "Close" or "Back". The focus shows as a larger, gently pulsing control in
// its selected tint. Once the keys were used, a focus that vanishes (popup opened, scene changed) moves to the
// first reachable control by itself; pointer use drops it. The event system runs it each frame.
class UiNavigator {
public:
    explicit UiNavigator(EventSystem& events) : events_(events) {}
    ~UiNavigator() { Clear(); }
    UiNavigator(const UiNavigator&) = delete;
    UiNavigator& operator=(const UiNavigator&) = delete;

    void Process();
    Selectable* focus() const { return focus_.get(); }
    // Drops the focus (and its enlargement).
    void Clear();
    // What Escape or B does: presses the reachable "Close" or "Back"; false when there is none.
    bool Back();

    // How much a focused control grows.
    static constexpr float kFocusScale = 1.1f;

private:
    bool Reachable(Selectable* s, Vector2* centre);
    void SetFocus(Selectable* s);
    Selectable* First();
    Selectable* Neighbour(Vector2 direction);
    void Activate(Selectable* s, Vector2 centre);

    EventSystem& events_;
    Ref<Selectable> focus_;
    Vector3 focusScale_{1.0f, 1.0f, 1.0f};
    bool keysInUse_ = false;
    Vector2 lastMouse_{};
    int stickDirection_ = -1;  // the left stick's last direction (0 up, 1 down, 2 left, 3 right), -1 centred
};

}  // namespace engine
