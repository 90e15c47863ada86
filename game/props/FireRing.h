#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// A burning hoop; the car scores it once, when it comes out of the other side.
class FireRing : public engine::Behaviour {
public:
    void OnTriggerExit2D(engine::Collider2D& other) override;

    static void Reflect(engine::TypeBuilder<FireRing>& t);
};
