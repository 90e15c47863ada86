#pragma once
#include <functional>

#include "engine/input/Input.h"
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::UI {

// Turns the first touch, or the mouse, into drag notifications for the whole screen (not only its own
// rectangle): begin on the first moving frame of a press, drag on every later moving frame, end on the
// release. There is no movement threshold, so a press that never moves tells nobody anything. Positions and
// deltas are screen pixels; the delta is the last frame's movement only.
class DragAreaDetector final : public engine::Behaviour {
public:
    using Listener = std::function<void(engine::Vector2 position, engine::Vector2 delta)>;

    static void Reflect(engine::TypeBuilder<DragAreaDetector>& t);

    Listener OnDragBegin;
    Listener OnDragEnded;
    Listener OnDrag;

    // At least one touch, or the mouse button held.
    static bool HasInputDown();
    // The mouse as a finger when its button is involved this frame, else the platform's first touch.
    engine::Touch GetTouch() const;

    void Update() override;

private:
    bool pointerDown_ = false;
    bool dragging_ = false;
    engine::Vector2 lastMousePos_;
};

}  // namespace OrvandiLib::UI
