/*
 * Remembers where and when the first touch began, then measures from there when it ends and passes
 * the movement to OnSwiped.
 */
#include "framework/ui/SwipeDetection.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/reflect/Reflect.h"

void SwipeDetection::Reflect(engine::TypeBuilder<SwipeDetection>& t) {
    t.Field("minSwipeDistance", &SwipeDetection::minSwipeDistance)
        .Field("maxSwipeTime", &SwipeDetection::maxSwipeTime);
}

void SwipeDetection::Update() {
    if (engine::Input::touchCount() == 0) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    // Real time: a swipe over a paused game is still a swipe.
    const float now = engine::Time::unscaledTime();
    if (touch.phase == engine::TouchPhase::Began) {
        touchBegin_ = touch.position;
        touchTimestamp_ = now;
    }
    // Both limits are strict: with the defaults, a touch lasting exactly 1 second or moving
    // exactly 1 pixel reports nothing.
    if (touch.phase == engine::TouchPhase::Ended && now - touchTimestamp_ < maxSwipeTime &&
        (touch.position - touchBegin_).magnitude() > minSwipeDistance) {
        if (OnSwiped) OnSwiped(touch.position - touchBegin_);
    }
}
