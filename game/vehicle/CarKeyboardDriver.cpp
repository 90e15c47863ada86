/*
 * Translates keys into calls on the referenced Car and writes what the car does to the trace.
 * Start hooks LevelCalls::observer for the flip and landing events, while Update polls the
 * keyboard and samples the car's state at intervals. listening_ links Start to OnDestroy, which
 * takes the hook down again. Without a car, Start logs an error and Update does nothing.
 */
#include "game/vehicle/CarKeyboardDriver.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "game/LevelCalls.h"
#include "game/vehicle/Car.h"

void CarKeyboardDriver::Start() {
    if (!car) {
        engine::Log::Error("CarKeyboardDriver on " + gameObject()->path() + ": car is not set");
        return;
    }
    // Only where no one else listens: tests install their own observer.
    if (!LevelCalls::observer) {
        LevelCalls::observer = [](std::string_view call, const engine::Component*, float value) {
            if (call == "OnCarBackflip") engine::Trace::Write("car_flip", {{"kind", "back"}});
            if (call == "OnCarFrontflip") engine::Trace::Write("car_flip", {{"kind", "front"}});
            if (call == "CarTouchedFloor") engine::Trace::Write("car_landing", {{"air", value}});
        };
        listening_ = true;
    }
}

void CarKeyboardDriver::OnDestroy() {
    // An observer that was already installed when Start ran leaves listening_ false and is not
    // touched here.
    if (listening_) LevelCalls::observer = nullptr;
    listening_ = false;
}

void CarKeyboardDriver::Update() {
    if (!car) return;
    using engine::Input;
    using engine::KeyCode;
    // Right wins when both arrows are held. With neither, 0 is still sent, so a released key does
    // not leave the last value standing.
    float input = Input::GetKey(KeyCode::RightArrow) ? 1.0f : (Input::GetKey(KeyCode::LeftArrow) ? -1.0f : 0.0f);
    car->SetInput(input);
    bool boost = Input::GetKey(KeyCode::UpArrow);
    if (boost != car->IsBoosting()) car->SetBoosting(boost);
    if (Input::GetKeyDown(KeyCode::F)) car->SetOnFire();
    if (Input::GetKeyDown(KeyCode::D)) {
        // The count stops at 1: 3 becomes 2, but 1 stays 1, and Descapotar runs either way.
        if (car->lifes > 1) --car->lifes;
        car->Descapotar();
    }

    ++frames_;
    // The check for a positive traceEvery comes first because it also keeps the modulo from
    // dividing by zero. With 30, samples fall on frames 30, 60 and so on.
    if (traceEvery > 0 && frames_ % traceEvery == 0 && car->chassi) {
        engine::Vector2 p = car->chassi->position();
        engine::Vector2 v = car->chassi->velocity();
        engine::Trace::Write("car_state", {{"x", p.x},
                                           {"y", p.y},
                                           {"vx", v.x},
                                           {"vy", v.y},
                                           {"angle", engine::Mathf::DeltaAngle(0.0f, car->chassi->rotation())},
                                           {"ground", car->GetGrounded()},
                                           {"wheelie", car->IsOnWheelie()},
                                           {"air", car->GetTimeInAir()},
                                           {"flip", car->flipCounter()},
                                           {"driverOut", car->IsRagdollDetached()}});
    }
}

void CarKeyboardDriver::Reflect(engine::TypeBuilder<CarKeyboardDriver>& t) {
    t.Field("car", &CarKeyboardDriver::car).Field("traceEvery", &CarKeyboardDriver::traceEvery);
}
