#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// Turns its object at a steady speed (windmills, wheels of scenery, spinning pickups).
class Spinner : public engine::Behaviour {
public:
    float degreesPerSecond = 90.0f;
    bool unscaledTime = false;

    void Update() override;
    void Reverse();
    static void Reflect(engine::TypeBuilder<Spinner>& t);
};
