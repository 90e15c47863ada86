#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// A pad on the ground that pushes the car forward with boostForce while it drives over it.
class GroundBoost : public engine::Behaviour {
public:
    float boostForce = 20.0f;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

    static void Reflect(engine::TypeBuilder<GroundBoost>& t);
};
