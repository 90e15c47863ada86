#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// A boost pickup: the car drives through it and its boost meter fills by boostValue.
class BoostCollectable : public engine::Behaviour {
public:
    float boostValue = 0.0f;

    void OnTriggerEnter2D(engine::Collider2D& other) override;

    static void Reflect(engine::TypeBuilder<BoostCollectable>& t);
};
