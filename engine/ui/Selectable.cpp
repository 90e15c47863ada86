/*
 * Tracks pointer and selection flags for a control and fades its target graphic's tint to match.
 * The pointer handlers only set flags; UpdateTransition derives the state from them on each call,
 * picks the colour and advances the fade. Enabling adds the control to a shared list and snaps the
 * tint, while disabling removes it, clears the flags and turns the tint white.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
namespace {
std::vector<Selectable*>& Enabled() {
    // Holds plain pointers without owning them. Being local to the function, the list is built on
    // first use, whatever the order of static initialisation.
    static std::vector<Selectable*> all;
    return all;
}
}  // namespace

// Returns the live list, not a copy: enabling or disabling a control while looping over it
// invalidates the iterators.
const std::vector<Selectable*>& Selectable::allSelectables() { return Enabled(); }

Selectable::~Selectable() {
    // Objects torn down without being disabled first must not stay listed.
    auto& all = Enabled();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ColorBlock::Reflect(TypeBuilder<ColorBlock>& t) {
    t.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable_)
        .Field("transition", &Selectable::transition_)
        .Field("targetGraphic", &Selectable::targetGraphic_)
        .Field("colors", &Selectable::colors)
        .Field("navigation", &Selectable::navigation_)
        .Method("SetInteractable", &Selectable::SetInteractable);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::InteractableAt(gameObject()); }

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    // The order of tests sets the precedence. A held control stays Pressed even when the pointer
    // slides off it, and one that is not interactable ignores all the flags.
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    if (selected_) return SelectionState::Selected;
    return SelectionState::Normal;
}

Color Selectable::TargetTint() const {
    if (transition_ != Transition::ColorTint) return Color::white();
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    return c * colors.colorMultiplier;
}

void Selectable::SnapTint() {
    // Making both ends equal to the target means the next UpdateTransition sees no change and
    // starts no fade.
    fadeTo_ = fadeFrom_ = TargetTint();
    fading_ = false;
    if (Graphic* g = targetGraphic_.get()) g->SetTint(fadeTo_);
}

void Selectable::UpdateTransition(float dt) {
    Graphic* g = targetGraphic_.get();
    if (!g) return;
    Color want = TargetTint();
    if (!(want == fadeTo_)) {
        // Starts from the tint now on screen, so a fade interrupted halfway turns to its new
        // target without a jump.
        fadeFrom_ = g->tint();
        fadeTo_ = want;
        fadeTime_ = 0.0f;
        fading_ = true;
    }
    if (!fading_) {
        // At rest, this puts the tint back if something else has changed it or the target graphic
        // was swapped.
        if (!(g->tint() == fadeTo_)) g->SetTint(fadeTo_);
        return;
    }
    fadeTime_ += std::max(0.0f, dt);
    // A duration of 0 finishes at once and avoids dividing by zero. With 0.1 seconds, a first step
    // of 0.025 gives t = 0.25.
    float t = colors.fadeDuration > 0.0f ? std::min(1.0f, fadeTime_ / colors.fadeDuration) : 1.0f;
    g->SetTint(Color::Lerp(fadeFrom_, fadeTo_, t));
    if (t >= 1.0f) fading_ = false;
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& e) {
    // Matches the test in OnPointerDown, so letting go of another button does not end a left
    // press.
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

void Selectable::Awake() {
    // An assigned graphic is kept; otherwise the one on the same object is used, if there is one.
    if (!targetGraphic_) targetGraphic_.Reset(GetComponent<Graphic>());
}

void Selectable::OnEnable() {
    auto& all = Enabled();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    SnapTint();
}

void Selectable::OnDisable() {
    auto& all = Enabled();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Flags left set would make the control come back highlighted or pressed, since OnEnable snaps
    // to the state they describe.
    selected_ = false;
    pointerInside_ = false;
    pointerDown_ = false;
    if (Graphic* g = targetGraphic_.get()) g->SetTint(Color::white());
    fading_ = false;
}

}  // namespace engine
