#pragma once
#include <functional>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// Reports a quick swipe of the first touch: one that ends less than maxSwipeTime real seconds after it
// began and more than minSwipeDistance pixels from where it began. OnSwiped gets the unnormalised vector
// from start to end in screen pixels. A second finger is never looked at.
class SwipeDetection final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<SwipeDetection>& t);

    float minSwipeDistance = 1.0f;
    float maxSwipeTime = 1.0f;
    std::function<void(engine::Vector2)> OnSwiped;

    void Update() override;

private:
    engine::Vector2 touchBegin_;
    float touchTimestamp_ = 0.0f;
};
