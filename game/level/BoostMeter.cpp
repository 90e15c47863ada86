/*
 * Keeps the boost meter and the list of pads under the car, and switches the car's boosting state
 * from both. groundBoosting_ tells the two sources apart: a pad boost costs no meter and ends when
 * the pads are gone, while a button boost drains the meter until it is empty or released. PadPush
 * has to run before MeterStep, which goes by the flag it sets.
 */
#include "game/level/BoostMeter.h"

#include <vector>

#include "engine/core/Trace.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "framework/audio/SoundManager.h"
#include "framework/ui/ProgressBar.h"
#include "game/level/GameManager.h"
#include "game/props/GroundBoost.h"
#include "game/vehicle/Car.h"

void BoostMeter::Collect(float value) {
    boost_ = engine::Mathf::Clamp(boost_ + value, 0.0f, level_.boostMaxAmount);
    OrvandiLib::Audio::SoundManager::PlaySFX("collectable");
}

void BoostMeter::Down() {
    Car* car = level_.car.get();
    if (!(boost_ > 0.0f) || !car) return;
    car->SetBoosting(true);
    // From here the boost counts as the button's, so MeterStep drains the meter, unless the next
    // PadPush finds the car driving on a pad and sets the flag again.
    groundBoosting_ = false;
    engine::Trace::Write("boost", {{"on", true}, {"source", "meter"}, {"meter", boost_}});
}

void BoostMeter::Up() {
    Car* car = level_.car.get();
    if (!car) return;
    car->SetBoosting(false);
    engine::Trace::Write("boost", {{"on", false}, {"meter", boost_}});
}

void BoostMeter::EnterPad(engine::Component* pad) {
    engine::Object* key = pad;
    for (auto& known : groundBoosts_) {
        // A pad that reports again keeps its first place in the list, and with it its turn as the
        // one whose force counts.
        if (known.get() == key) return;
    }
    groundBoosts_.emplace_back(key);
}

void BoostMeter::ExitPad(engine::Component* pad) {
    engine::Object* key = pad;
    std::erase_if(groundBoosts_, [key](const engine::Ref<engine::Object>& known) { return known.get() == key; });
}

void BoostMeter::PadPush(float dt) {
    // GameManager::DriveStep returns early without a car, so the reference is valid here and in
    // MeterStep.
    Car& car = *level_.car;
    // A pad destroyed while the car stood on it no longer pushes.
    std::erase_if(groundBoosts_, [](const engine::Ref<engine::Object>& known) { return !known; });
    if (car.GetGrounded() && car.GetInput() > 0.0f && !groundBoosts_.empty()) {
        float force = 0.0f;
        // Just the pad entered first sets the force; overlapping pads do not add up.
        if (auto* pad = dynamic_cast<GroundBoost*>(groundBoosts_.front().get())) force = pad->boostForce;
        engine::Vector3 right = car.transform()->right();
        if (car.chassi) car.chassi->AddForce(engine::Vector2{right.x, right.y} * force);
        if (!car.IsBoosting()) engine::Trace::Write("boost", {{"on", true}, {"source", "ground"}, {"meter", boost_}});
        car.SetBoosting(true);
        if (car.groundBoostPart) car.groundBoostPart->gameObject()->SetActive(true);
        timeInGroundBoost_ += dt;
        groundBoosting_ = true;
        return;
    }
    if (car.groundBoostPart) car.groundBoostPart->gameObject()->SetActive(false);
    // Paid once when the push ends, which also happens when the car leaves the ground or lets go
    // of the accelerator on the pad. At a groundBoostScore of 100, 1.5 seconds give 150.
    if (timeInGroundBoost_ > 0.0f) level_.RegisterScore(timeInGroundBoost_ * level_.groundBoostScore, "Velozzz!");
    timeInGroundBoost_ = 0.0f;
}

void BoostMeter::MeterStep(float dt) {
    Car& car = *level_.car;
    if (car.IsBoosting()) {
        if (groundBoosting_) {
            // While the car still touches a pad the boost stays on, even in frames in which
            // PadPush did not push.
            if (groundBoosts_.empty()) car.SetBoosting(false);
        } else {
            boost_ -= dt * level_.boostSpendSpeed;
            if (boost_ <= 0.0f) {
                car.SetBoosting(false);
                boost_ = 0.0f;
                engine::Trace::Write("boost", {{"on", false}, {"meter", 0.0f}, {"empty", true}});
            }
        }
    } else {
        boost_ += dt * level_.boostRefillSpeed;
        if (boost_ > level_.boostMaxAmount) boost_ = level_.boostMaxAmount;
    }
    if (level_.boostBar) level_.boostBar->SetValue(boost_, level_.boostMaxAmount);
}
