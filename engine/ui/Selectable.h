#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

// The tints of a control's states; they multiply the target graphic's colour.
struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
    static void Reflect(TypeBuilder<ColorBlock>& t);
};

// Base of the controls a pointer operates: whether it can be used, and how its state (normal, highlighted
// under the pointer, pressed, disabled) shows on its target graphic. Fades run on real time, so paused
// menus still respond.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint };
    // Automatic: arrow keys and the d-pad can focus it; None: only a pointer reaches it (controls whose
    // keys already mean something else, like the pause button next to the pedals).
    enum class Navigation { Automatic, None };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    static void Reflect(TypeBuilder<Selectable>& t);
    ~Selectable() override;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    // Interactable, and no canvas group above forbids it.
    bool IsInteractable() const;
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* g) { targetGraphic_.Reset(g); }
    Transition transition() const { return transition_; }
    void SetTransition(Transition t) { transition_ = t; }
    ColorBlock colors;
    Navigation navigation() const { return navigation_; }
    void SetNavigation(Navigation n) { navigation_ = n; }

    // The keyboard and controller focus, set by the UI navigator; it shows as the selected state.
    bool isSelected() const { return selected_; }
    void SetSelected(bool v) { selected_ = v; }
    // Every enabled selectable, in the order they were enabled.
    static const std::vector<Selectable*>& allSelectables();

    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    // Moves the tint toward the current state's colour; the UI pass calls it once a frame.
    void UpdateTransition(float unscaledDeltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    Ref<Graphic> targetGraphic_;
    Navigation navigation_ = Navigation::Automatic;

private:
    Color TargetTint() const;
    void SnapTint();

    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
    Color fadeFrom_ = Color::white();
    Color fadeTo_ = Color::white();
    float fadeTime_ = 0.0f;
    bool fading_ = false;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::Selectable::Transition, "None", "ColorTint");
BRAMBLIX_ENUM_NAMES(engine::Selectable::Navigation, "Automatic", "None");
