#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Animator;
}

// A spring pad that kicks the car along its own up direction, then rests for impulseTimeout seconds.
class Bumper : public engine::Behaviour {
public:
    float impulseTimeout = 0.0f;
    float impulseForce = 10.0f;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

    // Seconds left of the rest after the last bump; at or below 0 the bumper is ready.
    float impulseTime() const { return impulseTime_; }

    static void Reflect(engine::TypeBuilder<Bumper>& t);

private:
    float impulseTime_ = 0.0f;
    engine::Ref<engine::Animator> animator_;
};
