/*
 * Builds a row of sections under one strip rectangle and slides the strip to show them. Construct
 * measures the page step and creates the sections; buttons, flicks and SetIndex then change
 * index_, and Update eases the strip toward the position that index gives. During a drag, and in
 * free mode, the target is currentDragPosition_ instead, which the detector's callbacks move.
 * Until Construct has run the page step is zero, so paging moves nothing.
 */
#include "framework/ui/HorizontalCaroussel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "framework/transition/Transition.h"
#include "framework/ui/DragAreaDetector.h"

namespace OrvandiLib::UI {

void HorizontalCaroussel::Reflect(engine::TypeBuilder<HorizontalCaroussel>& t) {
    t.Field("sectionPrefab", &HorizontalCaroussel::sectionPrefab)
        .Field("LeftButton", &HorizontalCaroussel::LeftButton)
        .Field("RightButton", &HorizontalCaroussel::RightButton)
        .Field("dragDetector", &HorizontalCaroussel::dragDetector)
        .Field("snapToContent", &HorizontalCaroussel::snapToContent)
        .Field("forceChildToFullWidth", &HorizontalCaroussel::forceChildToFullWidth)
        .Field("scrollSensitivity", &HorizontalCaroussel::scrollSensitivity)
        .Method("NextItem", &HorizontalCaroussel::NextItem)
        .Method("PreviousItem", &HorizontalCaroussel::PreviousItem)
        .Method("LoadScene", &HorizontalCaroussel::LoadScene)
        .Method("UpdateArrows", &HorizontalCaroussel::UpdateArrows);
}

void HorizontalCaroussel::Awake() {
    horizontalLayout_.Reset(GetComponent<engine::HorizontalLayoutGroup>());
    rect_.Reset(dynamic_cast<engine::RectTransform*>(transform()));
    // The detector keeps one callback per event, so these assignments replace earlier ones. The
    // lambdas hold a plain this, so the detector may call them only while this object exists.
    if (DragAreaDetector* d = dragDetector.get()) {
        d->OnDrag = [this](engine::Vector2 p, engine::Vector2 v) { DragEvent(p, v); };
        d->OnDragBegin = [this](engine::Vector2 p, engine::Vector2 v) { BeginDragEvent(p, v); };
        d->OnDragEnded = [this](engine::Vector2 p, engine::Vector2 v) { EndDragEvent(p, v); };
    } else {
        engine::Log::Warning("HorizontalCaroussel on \"" + gameObject()->path() +
                             "\": dragDetector is not set, so the strip cannot be dragged");
    }
    if (engine::Button* left = LeftButton.get()) left->onClick.AddListener([this] { PreviousItem(); });
    if (engine::Button* right = RightButton.get()) right->onClick.AddListener([this] { NextItem(); });
}

int HorizontalCaroussel::ChildCount() const { return static_cast<int>(gameObject()->children().size()); }

// With 3 children a request for 5 gives 2. With none the upper bound is -1, and the outer max
// lifts the result to 0.
int HorizontalCaroussel::ClampToSections(int i) const { return std::max(0, std::min(i, ChildCount() - 1)); }

void HorizontalCaroussel::Changed(int reported) {
    UpdateArrows();
    if (OnChanged) OnChanged(reported);
}

void HorizontalCaroussel::Construct(int sectionCount, const Foreach& foreachLoaded) {
    // Repeats the lookups of Awake, so building the strip does not depend on Awake having run.
    horizontalLayout_.Reset(GetComponent<engine::HorizontalLayoutGroup>());
    rect_.Reset(dynamic_cast<engine::RectTransform*>(transform()));
    engine::RectTransform* strip = rect_.get();
    if (!strip) {
        engine::Log::Warning("HorizontalCaroussel on \"" + gameObject()->path() +
                             "\" has no rectangle transform; no sections were built");
        return;
    }
    // The strip's width comes from its parents' rectangles, which a scene just loaded has not laid out yet.
    engine::UiSystem::Get().UpdateLayout();
    const float stripWidth = strip->rect().width;
    engine::GameObject* templateRoot = sectionPrefab ? sectionPrefab->root() : nullptr;
    if (forceChildToFullWidth) {
        sectionWidth_ = stripWidth;
    } else {
        auto* templateRect = templateRoot ? dynamic_cast<engine::RectTransform*>(templateRoot->transform()) : nullptr;
        const float spacing = horizontalLayout_ ? horizontalLayout_->spacing : 0.0f;
        // One page step is the template's width plus the layout gap: 300 with a spacing of 20
        // gives 320.
        sectionWidth_ = (templateRect ? templateRect->rect().width : 0.0f) + spacing;
    }
    if (!templateRoot && sectionCount > 0) {
        engine::Log::Warning("HorizontalCaroussel on \"" + gameObject()->path() +
                             "\": sectionPrefab is not set; no sections were built");
        sectionCount = 0;
    }
    for (int i = 0; i < sectionCount; ++i) {
        engine::GameObject* section = engine::Instantiate(templateRoot, strip);
        if (!section) continue;
        if (forceChildToFullWidth) {
            if (auto* r = dynamic_cast<engine::RectTransform*>(section->transform())) {
                // Only the horizontal offsets change; the vertical ones are written back as read,
                // so the template's height settings survive.
                r->SetOffsetMin({0.0f, r->offsetMin().y});
                r->SetOffsetMax({stripWidth, r->offsetMax().y});
            }
        }
        // The index counts within this call and starts at 0 even when the strip already had
        // children.
        if (foreachLoaded) foreachLoaded(i, section);
    }
    UpdateArrows();
}

void HorizontalCaroussel::NextItem() {
    // At the last section the index stays put but Changed still runs, so a listener can hear the
    // same index twice.
    index_ = ClampToSections(index_ + 1);
    Changed(index_);
}

void HorizontalCaroussel::PreviousItem() {
    index_ = ClampToSections(index_ - 1);
    Changed(index_);
}

void HorizontalCaroussel::SetIndex(int idx, bool animate) {
    index_ = ClampToSections(idx);
    // Places the strip where Update would ease it to: index 2 with a step of 320 gives x = -640.
    if (!animate && rect_) {
        engine::Vector2 p = rect_->anchoredPosition();
        rect_->SetAnchoredPosition({-static_cast<float>(index_) * sectionWidth_, p.y});
    }
    Changed(idx);
}

void HorizontalCaroussel::LoadScene(const std::string& scene) { Transition::Transition::Goto(scene, nullptr); }

void HorizontalCaroussel::UpdateArrows() {
    // The child count is read at the time of the call, so call this again after adding or removing
    // sections by other means.
    if (engine::Button* left = LeftButton.get()) left->SetInteractable(index_ != 0);
    if (engine::Button* right = RightButton.get()) right->SetInteractable(index_ + 1 != ChildCount());
}

void HorizontalCaroussel::BeginDragEvent(engine::Vector2, engine::Vector2) {
    dragMode_ = true;
    // The drag starts from where the strip is now, even in mid-glide, so taking hold of it causes
    // no jump.
    if (rect_) currentDragPosition_ = rect_->anchoredPosition();
}

void HorizontalCaroussel::DragEvent(engine::Vector2, engine::Vector2 delta) {
    // Moves only the target, and Update closes the gap. At sensitivity 1 a finger movement of 40
    // shifts it by 20.
    currentDragPosition_.x += delta.x * 0.5f * scrollSensitivity;
}

void HorizontalCaroussel::EndDragEvent(engine::Vector2, engine::Vector2 delta) {
    dragMode_ = false;
    // In free mode the target stays where the drag left it, and Update goes on easing toward it.
    if (!snapToContent || !rect_) return;
    // A flick reads the last frame's movement alone; a slow drag counts only where the finger left the strip.
    if (delta.x > 50.0f) {
        // Moving the finger right brings in the section on the left, hence the previous one.
        PreviousItem();
    } else if (delta.x < -50.0f) {
        NextItem();
    } else {
        // Easing makes the strip trail its target, so the remaining gap shows the direction of the
        // pull. A target of -290 with the strip at -300 leaves 10 and picks the previous section;
        // within half a unit the index stays and the strip glides back.
        const float gap = currentDragPosition_.x - rect_->anchoredPosition().x;
        if (gap > 0.5f) PreviousItem();
        else if (gap < -0.5f) NextItem();
    }
}

void HorizontalCaroussel::Update() {
    engine::RectTransform* strip = rect_.get();
    if (!strip) return;
    if (!snapToContent) {
        // The strip's x when the last section is shown: 4 sections of 320 give 320 * (1 - 4) =
        // -960.
        const float leftmost = sectionWidth_ * (1.0f - static_cast<float>(ChildCount()));
        // With no children leftmost is positive; min brings it down to 0, because std::clamp
        // requires a lower bound no greater than the upper.
        currentDragPosition_.x = std::clamp(currentDragPosition_.x, std::min(leftmost, 0.0f), 0.0f);
    }
    const engine::Vector2 p = strip->anchoredPosition();
    engine::Vector2 target = currentDragPosition_;
    if (snapToContent && !dragMode_) target = {-static_cast<float>(index_) * sectionWidth_, p.y};
    // At 60 fps the time factor is 1, so a strip at 0 heading for -320 moves to -64 in its first
    // frame.
    strip->SetAnchoredPosition(p + (target - p) / 5.0f * engine::Time::deltaTime() * 60.0f);
}

}  // namespace OrvandiLib::UI
