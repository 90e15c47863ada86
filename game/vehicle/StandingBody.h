#pragma once
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Rigidbody2D;
}

// On a body of the ragdoll driver: a spring pulls it back towards the local position it had at start, and
// a body that strays beyond maxDistance is stepped back by that much. Distances are in the parent's frame.
class StandingBody : public engine::Behaviour {
public:
    float backForce = 10.0f;
    float maxDistance = 1.0f;

    void Start() override;
    void FixedUpdate() override;
    static void Reflect(engine::TypeBuilder<StandingBody>& t);

private:
    engine::Ref<engine::Rigidbody2D> body_;
    engine::Vector2 originalLocalPosition_;
};
