/*
 * Chooses one pedal per frame from the state of the car and presses it through GameManager. Update
 * deals first with the frames in which steering is pointless, then decides by a ground rule or an
 * air rule, and last stores what the next frame needs to learn how the pedals turn the car in the
 * air.
 */
#include "game/level/AutoDriver.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "game/level/GameManager.h"
#include "game/vehicle/Car.h"

using engine::Mathf::DeltaAngle;

void AutoDriver::Reflect(engine::TypeBuilder<AutoDriver>& t) {
    t.Field("airGain", &AutoDriver::airGain)
        .Field("wheelieLimit", &AutoDriver::wheelieLimit)
        .Field("retryDelay", &AutoDriver::retryDelay);
}

void AutoDriver::Press(GameManager& level, Pedal pedal) {
    pedal_ = pedal;
    if (pedal == Pedal::Accelerate) level.AccelerateDown();
    else level.AccelerateUp();
    if (pedal == Pedal::Brake) level.BreakDown();
    else level.BreakUp();
}

void AutoDriver::Retry(GameManager& level) {
    // Update can ask again on each frame until the scene is gone, so just the first request
    // passes.
    if (retried_) return;
    retried_ = true;
    engine::Trace::Write("autoplay", {{"action", "retry"}});
    level.RestartClick();
}

void AutoDriver::Update() {
    GameManager* level = GameManager::Instance.get();
    if (!level || !level->IsValid() || level->paused()) return;
    Car* car = level->car.get();
    engine::Rigidbody2D* chassis = car ? car->chassi.get() : nullptr;
    if (!chassis) return;
    const float dt = engine::Time::deltaTime();
    // GameManager reads the pedals only in its Drive phase, so accelerate held now takes effect
    // when the drive starts.
    if (level->currentPhase() == GameManager::GamePhase::Intro) {
        Press(*level, Pedal::Accelerate);
        return;
    }
    if (level->dead()) {
        Press(*level, Pedal::None);
        lostFor_ += dt;
        if (lostFor_ > retryDelay) Retry(*level);
        return;
    }
    if (car->IsRagdollDetached()) {
        // The level puts the car back on its wheels after a while; nothing to steer until then.
        Press(*level, Pedal::None);
        return;
    }

    const float angle = DeltaAngle(0.0f, chassis->rotation());
    const float omega = chassis->angularVelocity();
    const bool grounded = car->GetGrounded();
    const engine::Vector2 velocity = chassis->velocity();

    // What the pedals do to the chassis in the air depends on the car; watch it and remember.
    if (!grounded && wasAirborne_ && lastInput_ != 0.0f && dt > 0.0f) {
        // Pairs the last input with the change in turn rate that followed: +10 under accelerate
        // and -10 under brake both add 10. Asking for two airborne frames in a row keeps take-off
        // and landing jolts out.
        learned_ += (omega - lastOmega_) * lastInput_;
        if (std::fabs(learned_) > 60.0f) turnSign_ = learned_ > 0.0f ? 1.0f : -1.0f;
    }

    Pedal choice = Pedal::Accelerate;
    if (grounded) {
        // Time in the air neither adds to this count nor clears it; a grounded frame within 110
        // degrees clears it.
        upsideDown_ = std::fabs(angle) > 110.0f ? upsideDown_ + dt : 0.0f;
        if (upsideDown_ > retryDelay) {
            Retry(*level);
            return;
        }
        // Stuck against something: back off a little and try again.
        stuckFor_ = velocity.magnitude() < 0.5f ? stuckFor_ + dt : 0.0f;
        if (stuckFor_ > 2.0f) {
            reverseFor_ = 1.0f;
            stuckFor_ = 0.0f;
        }
        if (reverseFor_ > 0.0f) {
            reverseFor_ -= dt;
            choice = Pedal::Brake;
        } else if (angle > wheelieLimit) {
            choice = Pedal::None;
        }
        if (level->boost() >= level->boostMaxAmount && std::fabs(angle) < 10.0f && !car->IsBoosting()) {
            level->BoostDown();
        }
    } else {
        if (car->IsBoosting() && !level->groundBoosting()) level->BoostUp();
        // Land parallel to the ground below, or level when it is out of reach.
        float target = 0.0f;
        engine::Vector2 p = chassis->position();
        engine::RaycastHit2D hit = engine::Physics2D::Raycast(p, {0.0f, -1.0f}, 40.0f, car->ignoreCarMask.value);
        if (hit && hit.collider->gameObject()->CompareTag("Ground")) {
            // Slope angle from the surface normal: flat ground (0, 1) gives 0, a 45 degree climb
            // to the right (-0.7, 0.7) gives 45.
            target = std::atan2(-hit.normal.x, hit.normal.y) * engine::Mathf::Rad2Deg;
        }
        // With the default gain of 4, being 30 degrees past the target asks for -120 degrees per
        // second; from 60 degrees on the cap of 240 holds.
        float wanted = engine::Mathf::Clamp(-airGain * DeltaAngle(target, angle), -240.0f, 240.0f);
        float error = wanted - omega;
        // Wanted -120 at a rate of -50 leaves an error of -70: brake if accelerating turns the car
        // counter-clockwise, accelerate if it turns it clockwise. Errors under 25 release both
        // pedals, so the driver does not flutter around the target.
        if (std::fabs(error) < 25.0f) choice = Pedal::None;
        else if ((error > 0.0f) == (turnSign_ > 0.0f)) choice = Pedal::Accelerate;
        else choice = Pedal::Brake;
    }
    Press(*level, choice);

    wasAirborne_ = !grounded;
    lastOmega_ = omega;
    lastInput_ = choice == Pedal::Accelerate ? 1.0f : (choice == Pedal::Brake ? -1.0f : 0.0f);
}
