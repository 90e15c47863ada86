/*
 * Moves a focus between UI controls from key and pad input, and sends the focused control a
 * synthetic click. Process is the per-frame entry: it drops a focus that can no longer be reached,
 * lets pointer activity take over, reads one direction or press, acts on it, then replaces a lost
 * focus and writes the pulse. First, Neighbour and Back choose only among controls that pass
 * Reachable. While a control is focused its own scale is kept in focusScale_, so the focus has to
 * change through SetFocus and Clear, or the control stays enlarged.
 */
#include "engine/ui/UiNavigator.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/GameController.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"

namespace engine {
namespace {

// The numbers are the codes kept in stickDirection_, whose initial -1 equals kNone, so the order
// here must not change alone.
enum Dir { kUp, kDown, kLeft, kRight, kNone = -1 };

bool AnyPad(GamepadButton b) {
    for (int pad = 0; pad < GameController::kMaxPads; ++pad) {
        if (GameController::connected(pad) && GameController::GetButtonDown(pad, b)) return true;
    }
    return false;
}

// The first connected pad with an axis at 0.6 or more decides, and later pads are not read. The
// larger axis wins, so x 0.7 with y 0.65 is right; an exact tie goes to the vertical.
int StickDirection() {
    for (int pad = 0; pad < GameController::kMaxPads; ++pad) {
        if (!GameController::connected(pad)) continue;
        float x = GameController::GetAxis(pad, GamepadAxis::LeftX);
        float y = GameController::GetAxis(pad, GamepadAxis::LeftY);
        if (std::max(std::fabs(x), std::fabs(y)) < 0.6f) continue;
        if (std::fabs(x) > std::fabs(y)) return x > 0 ? kRight : kLeft;
        return y > 0 ? kUp : kDown;
    }
    return kNone;
}

// The default case is kRight; Process calls this only once dir is known not to be kNone.
Vector2 DirVector(int d) {
    switch (d) {
        case kUp: return {0.0f, 1.0f};
        case kDown: return {0.0f, -1.0f};
        case kLeft: return {-1.0f, 0.0f};
        default: return {1.0f, 0.0f};
    }
}

}  // namespace

void UiNavigator::Clear() {
    if (Selectable* s = focus_.get()) {
        s->SetSelected(false);
        s->transform()->SetLocalScale(focusScale_);
    }
    focus_.Reset();
}

// Writes the centre only on success, so callers may read it only after true. A null control is
// simply unreachable, and centre may be null when just the answer matters.
bool UiNavigator::Reachable(Selectable* s, Vector2* centre) {
    if (!s || !s->isActiveAndEnabled() || s->navigation() == Selectable::Navigation::None) return false;
    if (!s->IsInteractable()) return false;
    auto* rt = dynamic_cast<RectTransform*>(s->transform());
    if (!rt) return false;
    Rect r = rt->rect();
    // The middle comes from the rectangle, not from the transform's origin: x = 0 with width 100
    // gives 50, which is off the origin.
    Vector3 c = rt->TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f});
    Vector2 p{c.x, c.y};
    // Reachable means a pointer at its centre would land on it or on one of its parts, not on a cover.
    RaycastResult hit = events_.Raycast(p);
    GameObject* over = hit.gameObject.get();
    if (!over || !over->transform()->IsChildOf(s->transform())) return false;
    if (centre) *centre = p;
    return true;
}

void UiNavigator::SetFocus(Selectable* s) {
    if (s == focus_.get()) return;
    // Clear needs the old focusScale_ to restore the previous control, so it has to run before
    // that value is overwritten below.
    Clear();
    if (!s) return;
    focus_.Reset(s);
    // Read before enlarging. Saving the scale afterwards would make the growth permanent and
    // compound it, 1.1 and then 1.21.
    focusScale_ = s->transform()->localScale();
    s->transform()->SetLocalScale(focusScale_ * kFocusScale);
    s->SetSelected(true);
    Trace::Write("focus", {{"path", s->gameObject()->path()}});
}

Selectable* UiNavigator::First() {
    // Reading order: the topmost row first, then from the left.
    Selectable* best = nullptr;
    Vector2 bestAt{};
    for (Selectable* s : Selectable::allSelectables()) {
        Vector2 c;
        if (!Reachable(s, &c)) continue;
        // Centres within 1 unit of height count as one row. With the best at (300, 500), a control
        // at (100, 499.5) replaces it because it is further left in the same row.
        bool better = !best || c.y > bestAt.y + 1.0f || (std::fabs(c.y - bestAt.y) <= 1.0f && c.x < bestAt.x);
        if (better) {
            best = s;
            bestAt = c;
        }
    }
    return best;
}

Selectable* UiNavigator::Neighbour(Vector2 direction) {
    Vector2 from;
    // Without a reachable focus there is no starting point, so the search begins again in reading
    // order.
    if (!Reachable(focus_.get(), &from)) return First();
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : Selectable::allSelectables()) {
        Vector2 c;
        if (s == focus_.get() || !Reachable(s, &c)) continue;
        Vector2 d = c - from;
        float along = d.x * direction.x + d.y * direction.y;
        // Leaves out controls behind the focus or level with it, which are not in the asked
        // direction.
        if (along <= 1.0f) continue;
        // The direction has length 1, so this is the sideways distance. Going right, a control at
        // offset (100, 0) scores 100 and one at (60, 40) scores 60 + 80 = 140, so the farther one
        // wins.
        float across = std::fabs(d.x * direction.y - d.y * direction.x);
        // Straight ahead beats a nearer control off to the side.
        float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

void UiNavigator::Activate(Selectable* s, Vector2 centre) {
    GameObject* go = s->gameObject();
    // A handler may destroy the object, so this reference is tested again before the up and click
    // events.
    Ref<GameObject> keep(go);
    PointerEventData data;
    data.pointerId = -2;
    data.button = PointerEventData::InputButton::Left;
    data.position = data.pressPosition = centre;
    data.eligibleForClick = true;
    // The whole of a click on the spot: down, up, click, as a pointer would send them.
    ExecuteEvents::PointerDown(go, data);
    if (keep) ExecuteEvents::PointerUp(go, data);
    if (keep) ExecuteEvents::PointerClick(go, data);
}

bool UiNavigator::Back() {
    for (Selectable* s : Selectable::allSelectables()) {
        const std::string& name = s->gameObject()->name();
        if (name != "Close" && name != "Back") continue;
        Vector2 c;
        if (!Reachable(s, &c)) continue;
        // Returns straight after the press, so the loop does not go on over controls that the
        // handlers may have changed.
        Activate(s, c);
        return true;
    }
    return false;
}

void UiNavigator::Process() {
    // keysInUse_ stays set here, which is what lets the end of Process pick a new focus.
    if (focus_ && !Reachable(focus_.get(), nullptr)) Clear();

    // Pointer use hands the UI back to the pointer.
    Vector2 mouse = Input::mousePosition();
    // The squared distance is compared, so the mouse has to move more than 2 units within one
    // frame: (2, 1) gives 5 and counts, (1, 1) gives 2 and does not.
    bool pointerUsed = Input::GetMouseButtonDown(0) || Input::touchCount() > 0 ||
                       (Input::mousePresent() && (mouse - lastMouse_).sqrMagnitude() > 4.0f);
    lastMouse_ = mouse;
    if (pointerUsed && keysInUse_) {
        keysInUse_ = false;
        Clear();
    }

    int dir = kNone;
    if (Input::GetKeyDown(KeyCode::UpArrow) || AnyPad(GamepadButton::DPadUp)) dir = kUp;
    else if (Input::GetKeyDown(KeyCode::DownArrow) || AnyPad(GamepadButton::DPadDown)) dir = kDown;
    else if (Input::GetKeyDown(KeyCode::LeftArrow) || AnyPad(GamepadButton::DPadLeft)) dir = kLeft;
    else if (Input::GetKeyDown(KeyCode::RightArrow) || AnyPad(GamepadButton::DPadRight)) dir = kRight;
    int stick = StickDirection();
    // The stick acts only when its direction changes, so holding it right moves the focus once.
    // Returning to the centre stores kNone, which lets the next push count again.
    if (dir == kNone && stick != kNone && stick != stickDirection_) dir = stick;
    stickDirection_ = stick;
    // Alt+Enter belongs to the window (fullscreen), not to the focused control.
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    const bool press = (Input::GetKeyDown(KeyCode::Return) && !alt) || Input::GetKeyDown(KeyCode::Space) ||
                       AnyPad(GamepadButton::A);
    const bool back = Input::GetKeyDown(KeyCode::Escape) || AnyPad(GamepadButton::B);

    if (dir != kNone || press) {
        if (!focus_) {
            // The first key only shows where the focus is.
            if (Selectable* s = First()) {
                keysInUse_ = true;
                SetFocus(s);
            }
        } else if (press) {
            Vector2 c;
            if (Reachable(focus_.get(), &c)) Activate(focus_.get(), c);
        } else {
            auto* slider = dynamic_cast<Slider*>(focus_.get());
            bool horizontal = slider && (slider->direction() == Slider::Direction::LeftToRight ||
                                         slider->direction() == Slider::Direction::RightToLeft);
            bool vertical = slider && !horizontal;
            // Only directions along the slider's own axis change its value; the other two fall
            // through to Neighbour, so the focus can still leave the slider.
            if ((horizontal && (dir == kLeft || dir == kRight)) || (vertical && (dir == kUp || dir == kDown))) {
                // A slider from 0 to 5 without whole numbers moves by 0.5.
                float step = slider->wholeNumbers() ? 1.0f : (slider->maxValue() - slider->minValue()) / 10.0f;
                bool up = dir == kRight || dir == kUp;
                bool reversed = slider->direction() == Slider::Direction::RightToLeft ||
                                slider->direction() == Slider::Direction::TopToBottom;
                // On a right-to-left slider the left key has up false and reversed true, so the
                // value rises and the change follows the arrow on screen.
                slider->SetValue(slider->value() + (up != reversed ? step : -step));
            } else if (Selectable* next = Neighbour(DirVector(dir))) {
                SetFocus(next);
            }
        }
    }
    // Escape is consumed only when a control was pressed; otherwise the key press is left as it
    // was.
    if (back && Back()) Input::UseKeyDown(KeyCode::Escape);
    if (keysInUse_ && !focus_) {
        if (Selectable* s = First()) SetFocus(s);
    }
    // A gentle pulse on real time (menus over a paused level still move) makes the focus easy to find.
    if (Selectable* s = focus_.get()) {
        // Swings between 1.06 and 1.14, about once a second. It multiplies the saved scale rather
        // than the current one, so the size cannot drift from frame to frame.
        float pulse = kFocusScale + 0.04f * std::sin(Time::unscaledTime() * 6.0f);
        s->transform()->SetLocalScale(focusScale_ * pulse);
    }
}

}  // namespace engine
