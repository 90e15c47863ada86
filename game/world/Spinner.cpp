/*
 * Turns the object each frame in proportion to elapsed time, so its speed holds at varying frame
 * rates.
 */
#include "game/world/Spinner.h"

#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"

void Spinner::Update() {
    float dt = unscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    // At 90 degrees per second, a 0.5 s frame turns it by 45.
    transform()->Rotate(degreesPerSecond * dt);
}

void Spinner::Reverse() { degreesPerSecond = -degreesPerSecond; }

void Spinner::Reflect(engine::TypeBuilder<Spinner>& t) {
    t.Field("degreesPerSecond", &Spinner::degreesPerSecond)
        .Field("unscaledTime", &Spinner::unscaledTime)
        .Method("Reverse", &Spinner::Reverse);
}
