/*
 * Polls mouse and touch state once per Update and turns it into drag begin, drag and drag end
 * callbacks. GetTouch presents the frame's input as a single touch, with mouse movement measured
 * from lastMousePos_. Each way out of Update stores that position again, so the next delta spans
 * one frame. An end is sent only while dragging_ is set, that is, after a moving frame.
 */
#include "framework/ui/DragAreaDetector.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"

namespace OrvandiLib::UI {
namespace {

// Approximate equality, as vectors are compared elsewhere: a hair's breadth is not a move.
bool SamePosition(engine::Vector2 a, engine::Vector2 b) { return (a - b).sqrMagnitude() < 9.99999944e-11f; }

}  // namespace

void DragAreaDetector::Reflect(engine::TypeBuilder<DragAreaDetector>&) {}

bool DragAreaDetector::HasInputDown() {
    return engine::Input::touchCount() > 0 || engine::Input::GetMouseButton(0);
}

engine::Touch DragAreaDetector::GetTouch() const {
    using engine::Input;
    using engine::TouchPhase;
    const engine::Vector2 mouse = Input::mousePosition();
    engine::Touch t;
    t.fingerId = 0;
    t.deltaTime = engine::Time::deltaTime();
    t.position = mouse;
    t.deltaPosition = mouse - lastMousePos_;
    // The press is tested first, so a frame that reports both a press and a release counts as
    // Began.
    if (Input::GetMouseButtonDown(0)) {
        t.phase = TouchPhase::Began;
    } else if (Input::GetMouseButtonUp(0)) {
        t.phase = TouchPhase::Ended;
    } else if (Input::GetMouseButton(0)) {
        t.phase = SamePosition(mouse, lastMousePos_) ? TouchPhase::Stationary : TouchPhase::Moved;
    } else {
        // From Update this is reached only with a touch present, because a mouse press, hold or
        // release has matched above.
        return Input::GetTouch(0);
    }
    return t;
}

void DragAreaDetector::Update() {
    if (HasInputDown()) {
        pointerDown_ = true;
    } else if (!pointerDown_) {
        lastMousePos_ = engine::Input::mousePosition();
        return;
    }
    // A press that vanished without a release (the input was reset) still ends its drag, or the listener
    // would believe the finger is down for good.
    if (!HasInputDown() && !engine::Input::GetMouseButtonUp(0)) {
        pointerDown_ = false;
        lastMousePos_ = engine::Input::mousePosition();
        if (dragging_) {
            dragging_ = false;
            if (OnDragEnded) OnDragEnded(lastMousePos_, {});
        }
        return;
    }
    const engine::Touch t = GetTouch();
    // The first moving frame sends begin instead of drag, so its delta reaches listeners through
    // OnDragBegin alone.
    if (t.phase == engine::TouchPhase::Moved) {
        if (dragging_) {
            if (OnDrag) OnDrag(t.position, t.deltaPosition);
        } else {
            dragging_ = true;
            if (OnDragBegin) OnDragBegin(t.position, t.deltaPosition);
        }
    }
    if (t.phase == engine::TouchPhase::Ended) {
        pointerDown_ = false;
        if (dragging_) {
            dragging_ = false;
            if (OnDragEnded) OnDragEnded(t.position, t.deltaPosition);
        }
    }
    lastMousePos_ = engine::Input::mousePosition();
}

}  // namespace OrvandiLib::UI
