#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

class GameManager;

// The --autoplay driver: presses the level's pedals the way a careful player would. It holds accelerate on
// the ground (letting go when the nose rises too far), tilts the car in the air so that it lands level with
// the ground below, boosts on flat ground with a full meter, backs off when it is stuck, and restarts the
// level once the run is lost or the car lies on its roof with the driver still in.
class AutoDriver : public engine::Behaviour {
public:
    // Degrees per second of turn wanted for each degree the car is off the ground's slope, in the air.
    float airGain = 4.0f;
    // Nose-up angle on the ground above which the accelerator is let go.
    float wheelieLimit = 35.0f;
    // Seconds upside down on the ground, or of a lost run, before the level is restarted.
    float retryDelay = 3.0f;

    enum class Pedal { None, Accelerate, Brake };
    Pedal pedal() const { return pedal_; }
    // How the chassis turns for +1 of pedal input in the air: +1 counter-clockwise, -1 clockwise. Learned.
    float turnSign() const { return turnSign_; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<AutoDriver>& t);

private:
    void Press(GameManager& level, Pedal pedal);
    void Retry(GameManager& level);

    Pedal pedal_ = Pedal::None;
    float turnSign_ = 1.0f;
    float learned_ = 0.0f;
    float lastOmega_ = 0.0f;
    float lastInput_ = 0.0f;
    bool wasAirborne_ = false;
    float upsideDown_ = 0.0f;
    float lostFor_ = 0.0f;
    float stuckFor_ = 0.0f;
    float reverseFor_ = 0.0f;
    bool retried_ = false;
};
