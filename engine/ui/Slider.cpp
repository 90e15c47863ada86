/*
 * Turns a value within two limits into fill and handle positions, and turns presses and drags back
 * into a value. Setter calls, changed limits and pointer input meet in Set, which clamps, stores,
 * redraws and then notifies if asked. Pointer input first becomes a fraction along the parent of
 * the handle or fill. The reflected value field is bound straight to the member and bypasses Set,
 * so OnEnable passes the stored value through it.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"

namespace engine {

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Base<Selectable>()
        .Field("fillRect", &Slider::fillRect_)
        .Field("handleRect", &Slider::handleRect_)
        .Field("direction", &Slider::direction_)
        .Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Method("SetValue", &Slider::SetValue);
}

float Slider::ClampValue(float v) const {
    // NaN must not be stored: it never equals itself, so Set would see a change on each call.
    if (!std::isfinite(v)) v = minValue_;
    // The limits may come in either order, such as 10 and 0, so they are sorted for the clamp.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers_) v = Mathf::RoundToEven(v);
    return v;
}

float Slider::value() const { return wholeNumbers_ ? Mathf::RoundToEven(value_) : value_; }

void Slider::Set(float v, bool notify) {
    float next = ClampValue(v);
    if (value_ == next) return;
    // Stored and drawn before listeners run, so a handler that reads value() gets the new one.
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(next);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    if (minValue_ == v) return;
    minValue_ = v;
    Set(value_, true);
    // Needed even when Set finds no change: value 5 in 0..10 sits at 0.5, but once the minimum is
    // 5 it sits at 0.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (maxValue_ == v) return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    if (wholeNumbers_ == v) return;
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value());
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(minValue_, maxValue_, v)); }

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int a = axis();
    auto setAnchors = [](RectTransform& rt, Vector2 lo, Vector2 hi) {
        if (!(rt.anchorMin() == lo)) rt.SetAnchorMin(lo);
        if (!(rt.anchorMax() == hi)) rt.SetAnchorMax(hi);
    };
    // At 0.25 a left-to-right fill spans 0..0.25 of its parent and a right-to-left one 0.75..1. A
    // Filled image takes the fraction itself and keeps the full anchors.
    if (RectTransform* fill = fillRect_.get()) {
        Vector2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
        auto* image = fill->gameObject()->GetComponent<Image>();
        if (image && image->type() == Image::Type::Filled) {
            image->SetFillAmount(n);
        } else if (reversed()) {
            (a == 0 ? lo.x : lo.y) = 1.0f - n;
        } else {
            (a == 0 ? hi.x : hi.y) = n;
        }
        setAnchors(*fill, lo, hi);
    }
    if (RectTransform* handle = handleRect_.get()) {
        Vector2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
        // Both anchors share this point along the axis, while the other axis stays stretched.
        float at = reversed() ? 1.0f - n : n;
        (a == 0 ? lo.x : lo.y) = at;
        (a == 0 ? hi.x : hi.y) = at;
        setAnchors(*handle, lo, hi);
    }
}

bool Slider::MayDrag(const PointerEventData& e) const {
    return isActiveAndEnabled() && IsInteractable() && e.button == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect_.get()) area = dynamic_cast<RectTransform*>(h->parent());
    if (!area) {
        if (RectTransform* f = fillRect_.get()) area = dynamic_cast<RectTransform*>(f->parent());
    }
    if (!area) return;
    Rect r = area->rect();
    float size = axis() == 0 ? r.width : r.height;
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (!(size > 0.0f)) return;
    // With the area's left edge at -100, a width of 200 and no offset, a pointer at local x 50
    // gives 150 / 200 = 0.75.
    Vector2 local = area->WorldToLocal(e.position) - Vector2{r.x, r.y} - dragOffset_;
    float t = Mathf::Clamp01((axis() == 0 ? local.x : local.y) / size);
    SetNormalizedValue(reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!MayDrag(e)) return;
    Selectable::OnPointerDown(e);
    dragOffset_ = {};
    RectTransform* handle = handleRect_.get();
    if (handle && handle->ContainsWorldPoint(e.position)) {
        // Grabbing the handle keeps it under the finger instead of jumping its centre there.
        Vector2 local = handle->WorldToLocal(e.position);
        Rect hr = handle->rect();
        dragOffset_ = local - Vector2{hr.x + hr.width * 0.5f, hr.y + hr.height * 0.5f};
    } else {
        UpdateDrag(e);
    }
}

void Slider::OnDrag(PointerEventData& e) {
    // Checked again on each move, so a slider disabled in mid-drag stops following the pointer.
    if (!MayDrag(e)) return;
    UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings a loaded value into range without raising the event.
    Set(value_, false);
    UpdateVisuals();
}

}  // namespace engine
