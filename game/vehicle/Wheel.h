#pragma once
#include <memory>

#include "engine/assets/Prefab.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// On each wheel of the car: a spike bursts the tyre, which ends the run.
class Wheel : public engine::Behaviour {
public:
    std::shared_ptr<engine::Prefab> explodeParticle;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    static void Reflect(engine::TypeBuilder<Wheel>& t);

    bool burst() const { return burst_; }

private:
    // The wheel stays until the end of the frame; further spike contacts in that time are the same burst.
    bool burst_ = false;
};
