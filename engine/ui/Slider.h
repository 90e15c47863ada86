#pragma once
#include "engine/reflect/EditorEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A value between a minimum and a maximum, shown by a fill rectangle and a handle and set by pressing or
// dragging along the slider. Every change of the value raises onValueChanged with the new value; setting the
// value it already has raises nothing.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    static void Reflect(TypeBuilder<Slider>& t);

    EditorEventOf<float> onValueChanged;

    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float minValue() const { return minValue_; }
    void SetMinValue(float v);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d) { direction_ = d; }

    RectTransform* fillRect() const { return fillRect_.get(); }
    void SetFillRect(RectTransform* r) { fillRect_.Reset(r); }
    RectTransform* handleRect() const { return handleRect_.get(); }
    void SetHandleRect(RectTransform* r) { handleRect_.Reset(r); }

    // Places the fill and the handle for the current value; the UI pass calls it each frame.
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

    void OnEnable() override;

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    bool MayDrag(const PointerEventData& e) const;
    void UpdateDrag(const PointerEventData& e);
    int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    Direction direction_ = Direction::LeftToRight;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Vector2 dragOffset_{};
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::Slider::Direction, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");
