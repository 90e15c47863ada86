#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

class Car;

// Drives a car from the keyboard in scenes without a level (the car test scene): right arrow accelerates,
// left arrow brakes, up arrow fires the nitro; F sets the car on fire and D puts it back on its wheels, as
// the level would after a lost life. It traces what the car does, so that headless runs of such a scene
// can be read without pixels: "car_flip" and "car_landing" as they happen and "car_state" every traceEvery
// frames (0: never).
class CarKeyboardDriver : public engine::Behaviour {
public:
    engine::Ref<Car> car;
    int traceEvery = 30;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<CarKeyboardDriver>& t);

private:
    int frames_ = 0;
    bool listening_ = false;
};
