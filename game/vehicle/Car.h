#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/physics/LayerMask.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"
#include "framework/audio/EffectLoopVolume.h"

namespace engine {
class AudioClip;
class AudioSource;
class ParticleSystem;
class Rigidbody2D;
class Sprite;
class SpriteRenderer;
class Transform;
class WheelJoint2D;
}  // namespace engine

namespace OrvandiLib::Utils {
class CollisionEventForwarder;
}

// The player's car: turns the pedal value the level hands it into wheel motors, down force and nitro,
// works out ground, wheelie, air time and flips and reports flips and landings to the level; also its
// feedback (dust, sparks, landing puff, nitro flame, engine pitch, immune flashing) and its damage
// (the ragdoll driver, being put back on the wheels, damaged bodies, fire and explosion).
class Car : public engine::Behaviour {
public:
    float carForce = 1.0f;
    float maxForce = 1000.0f;
    float downForce = 1.0f;
    float groundCheck = 1.0f;  // editor guide only
    float flipCheck = 1.7f;
    float wheelRadius = 1.0f;
    float breakForce = 1.0f;
    float velocityToHardBreakSFX = 5.0f;
    engine::LayerMask ignoreCarMask;
    float motorPitchMin = 1.0f;
    float motorPitchMax = 1.6f;
    float reverseMotorMultiplier = 0.5f;
    float explosionAfterFireTime = 2.0f;
    float velocitySlowToDisableBoost = 30.0f;
    float flashSpeed = 20.0f;
    float timeFlashing = 2.0f;
    float velocityToConcussion = 1.0f;
    int lifes = 3;

    // "Air Rotation configs": kept with the car's data, nothing reads them.
    bool rotationLockAir = false;
    float airRotationForce = 30.0f;
    float timeInAirToRotate = 0.5f;
    float rotationLockDrag = 0.5f;

    // "Boost configs"
    float boostForce = 1.0f;

    // "Components"
    engine::Ref<engine::Rigidbody2D> chassi;
    std::vector<engine::Ref<engine::WheelJoint2D>> wheels;
    engine::Ref<engine::Transform> ejectPoint;  // kept, unused
    engine::Ref<engine::AudioSource> nitroSource;
    std::vector<engine::Ref<engine::SpriteRenderer>> wheelRenderers;

    // "Particles"
    engine::Ref<engine::ParticleSystem> roda0Part;
    engine::Ref<engine::ParticleSystem> roda1Part;
    engine::Ref<engine::ParticleSystem> warmupPart;
    engine::Ref<engine::ParticleSystem> sparksPart;
    engine::Ref<engine::ParticleSystem> boostPart;
    engine::Ref<engine::ParticleSystem> landingPart;
    engine::Ref<engine::ParticleSystem> groundBoostPart;
    engine::Ref<engine::ParticleSystem> fireParticle;
    engine::Ref<engine::ParticleSystem> descapoteParticle;

    // "Ragdoll Components"
    std::vector<engine::Ref<engine::Rigidbody2D>> solverTargets;
    engine::Ref<OrvandiLib::Utils::CollisionEventForwarder> headForwarder;
    engine::Ref<engine::Rigidbody2D> ragdollRoot;
    engine::Ref<engine::Transform> stickmanParent;  // kept, unused

    // "Assets"
    std::shared_ptr<engine::Prefab> explodeParticles;
    std::vector<std::shared_ptr<engine::Sprite>> carBroken;

    // Driving (called by the level every frame or from its buttons).
    bool GetGrounded() const { return onGround_; }
    float GetInput() const { return input_; }
    void SetInput(float input);
    void SetBoosting(bool boosting);
    bool IsBoosting() const { return boosting_; }
    bool IsOnWheelie() const { return onWheelie_; }
    float GetTimeInAir() const { return timeInAir_; }
    void CalculateGround();
    // Upside down with the roof against the ground; also clears the air time when it answers true.
    bool IsFlipped();
    // Tilted past the vertical, whatever it touches.
    bool IsUpsideDown() const;
    // The chassis has been all but still for a moment (a car in flight never is).
    bool IsAtRest() const;
    // Kept to one spot without both wheels on the ground, upside down or with a pedal held: hung by its belly
    // on a ledge, rocking on a ramp's lip or lying on its roof over a gap, where neither the motors nor the
    // tilt move it on. The level treats it as a flipped car.
    bool IsStuck() const { return stuckTime_ > kStuckSeconds; }

    // Damage.
    void SetOnFire();
    engine::Routine WaitToExplode();
    void Explode();
    void SetFlashTimeout(float time) { flashTime_ = time; }
    bool IsImmune() const { return flashTime_ >= 0.0f; }
    void Descapotar();
    // Sets a stuck car back on its wheels where it last stood on both, a little above the ground, so that it
    // does not land in the same trap (lifted where it is without such a place).
    void Unstick();
    void DetachRagdoll();
    void ResetRagdoll();
    bool IsRagdollDetached() const { return ragdollDetached_; }

    // Read-only views of the run-time state, for the level's rules and for tests.
    bool IsFullGround() const { return fullGround_; }
    float flipCounter() const { return flipCounter_; }
    float flashTime() const { return flashTime_; }
    bool IsVisualBoosting() const { return visualBoosting_; }
    // False when the authored car cannot run (fewer than two wheels, too few damaged bodies, no chassis);
    // the reason was logged once at start.
    bool IsValid() const { return valid_; }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<Car>& t);

private:
    struct RagdollPose {
        engine::Ref<engine::Transform> parent;
        engine::Vector3 localPosition;
    };

    void ResolveRepeatedWheels();
    bool Validate();
    void IgnoreDriverAgainstCar();
    void OnHeadCollision(const engine::Collision2D& collision);
    bool WheelOnGround(int index) const;
    void FlashTint(float k);
    void DrawGuides() const;
    void CountFlips();
    void UpdateEnginePitch(float vx);
    void UpdateNitroFlame(float vx);
    void FollowEffectVolume();
    void NitroLoop();
    engine::Routine WaitForClipEnd(std::shared_ptr<engine::AudioClip> clip, bool switchToLoop);
    float ChassisVelocityX() const;

    std::map<int, RagdollPose> ragdollOriginalPoses_;  // by the body's instance id
    bool onGround_ = false;
    bool fullGround_ = false;
    bool onWheelie_ = false;
    float input_ = 0.0f;
    float timeInAir_ = 0.0f;
    // Where the chassis was when it last moved on, the seconds it has stayed within kStayRadius of there, and of
    // those the ones that count as stuck.
    engine::Vector2 stayAnchor_;
    // The chassis where the car last had both wheels on the ground.
    engine::Vector2 lastFullGround_;
    bool hadFullGround_ = false;
    float stayTime_ = 0.0f;
    float stuckTime_ = 0.0f;
    static constexpr float kStayRadius = 1.0f;
    static constexpr float kStillSpeed = 0.2f;
    static constexpr float kSettleSeconds = 0.5f;
    static constexpr float kStuckSeconds = 1.0f;
    bool boosting_ = false;
    engine::Vector2 lastRight_;
    float flipCounter_ = 0.0f;
    engine::Ref<engine::SpriteRenderer> spriteRenderer_;
    engine::Ref<engine::AudioSource> audioSource_;
    // The engine hum and the nitro play at the effect volume of the settings popup.
    OrvandiLib::Audio::EffectLoopVolume engineHumVolume_;
    OrvandiLib::Audio::EffectLoopVolume nitroVolume_;
    engine::RoutineHandle nitroCouroutine_;
    bool visualBoosting_ = false;
    float flashTime_ = 0.0f;
    float inputTime_ = 0.0f;
    bool ragdollDetached_ = false;
    engine::Vector3 originalRootPosition_;
    engine::Quaternion originalRootRotation_;
    int headSubscription_ = 0;
    bool valid_ = true;
};
