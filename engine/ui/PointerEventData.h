#pragma once
#include <vector>

#include "engine/math/Vector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace engine {

class Graphic;

// What a raycast found under a pointer: the element, the graphic that was hit and where it sorts.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Vector2 screenPosition;
    int sortingLayer = 0;
    int sortingOrder = 0;
    int depth = 0;  // draw order inside its canvas; higher is on top

    bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }

private:
    bool used_ = false;
};

// One pointer (the mouse, or one finger) as the event system tracks it from press to release. Positions are
// screen pixels with the origin at the bottom-left.
class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left, Right, Middle };

    int pointerId = 0;  // -1 the left mouse button, else the finger id
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    Ref<GameObject> pointerEnter;     // the element the pointer is over
    Ref<GameObject> pointerPress;     // the element that took the press (gets up and click)
    Ref<GameObject> rawPointerPress;  // what was under the pointer at the press
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;
    std::vector<Ref<GameObject>> hovered;

    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0.0f;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

}  // namespace engine
