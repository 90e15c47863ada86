/*
 * Runs the car in two loops that share their state. Update casts the wheel rays, sets the ground
 * flags and refreshes flashing, flips, sparks, pitch and flame; FixedUpdate combines those flags
 * with the stored pedal value to set motors, forces and the air, stay and stuck times. Start has
 * to come first: it repairs the wheel list, checks the references and records the seated driver,
 * which ResetRagdoll needs later. The damage calls reset the same timers, and flips, landings,
 * shaking and the lose popup go out through LevelCalls.
 */
#include "game/vehicle/Car.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Runtime.h"
#include "framework/audio/SoundManager.h"
#include "framework/utils/CollisionEventForwarder.h"
#include "game/config/BramblixSettings.h"
#include "game/LevelCalls.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Keys into the settings' sound table: the first clip plays once when a boost begins, the second
// loops after it.
constexpr const char* kNitroStart = "car nitro start";
constexpr const char* kNitroLoop = "car nitro";
// Degrees of net turn that count as a flip, 60 short of a full circle, so a landing that is
// slightly under-rotated still scores.
constexpr float kFlipLimit = 300.0f;
constexpr float kSparksRate = 50.0f;

// Signed angle from a to b in [-180, 180], counter-clockwise positive; 0 when either is zero. atan2 keeps
// the small per-frame turns of the flip counter exact, where an arc cosine would round them.
float SignedAngle(Vector2 a, Vector2 b) {
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return 0.0f;
    // The cross product goes first and the dot product second: a = (1, 0) and b = (0, 1) give 1
    // and 0, hence 90. Swapping a and b would give -90 and exchange backflips with frontflips.
    return std::atan2(a.x * b.y - a.y * b.x, Vector2::Dot(a, b)) * engine::Mathf::Rad2Deg;
}

Vector2 Right2D(const engine::Transform& t) {
    Vector3 r = t.right();
    return {r.x, r.y};
}

Vector2 Up2D(const engine::Transform& t) {
    Vector3 u = t.up();
    return {u.x, u.y};
}

// Only the nearest hit counts, so anything in the mask that lies before the ground and lacks the
// tag makes the answer false.
bool HitsGround(Vector2 origin, Vector2 direction, float length, int mask) {
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(origin, direction, length, mask);
    return hit && hit.collider->gameObject()->CompareTag("Ground");
}

// Null without settings, without an entry of that name or with an entry that has no clip. Validate
// logs this, and WaitForClipEnd then waits 0 seconds.
std::shared_ptr<engine::AudioClip> NitroClip(const char* name) {
    auto settings = BramblixSettings::GetDefaultSettings();
    if (!settings) return nullptr;
    const auto* entry = settings->sounds.Find(name);
    return entry ? entry->audioClip : nullptr;
}

void Play(const engine::Ref<engine::ParticleSystem>& ps) {
    if (ps) ps->Play();
}

}  // namespace

// Set-up ------------------------------------------------------------------------------------------------

bool Car::Validate() {
    // Goes on after a problem instead of returning, so that one start logs them all. The result
    // decides whether Update casts the wheel rays; a missing nitro clip is logged but leaves it
    // true.
    const std::string where = "Car on " + gameObject()->path() + ": ";
    bool ok = true;
    if (!chassi) {
        engine::Log::Error(where + "chassi is not set");
        ok = false;
    }
    if (wheels.size() < 2) {
        engine::Log::Error(where + "wheels needs at least two wheel joints, it has " + std::to_string(wheels.size()));
        ok = false;
    }
    // Entries 0 and 1 are the ones CalculateGround tests. Any further wheel is still driven by
    // FixedUpdate, but has no say in the ground flags.
    for (size_t i = 0; i < wheels.size() && i < 2; ++i) {
        if (!wheels[i] || !wheels[i]->connectedBody()) {
            engine::Log::Error(where + "wheels[" + std::to_string(i) + "] needs a wheel joint with a connected body");
            ok = false;
        }
    }
    // The test of wheels[0] keeps two empty entries, already reported above, from being logged as
    // the same joint too.
    if (wheels.size() >= 2 && wheels[0] && wheels[0] == wheels[1]) {
        engine::Log::Error(where + "wheels[0] and wheels[1] are the same wheel joint");
        ok = false;
    }
    if (carBroken.size() < 4) {
        engine::Log::Error(where + "carBroken needs at least four damaged body sprites, it has " +
                           std::to_string(carBroken.size()));
    }
    for (const char* name : {kNitroStart, kNitroLoop}) {
        if (!NitroClip(name)) {
            engine::Log::Error(where + "the settings' sound table has no \"" + std::string(name) +
                               "\" entry; the nitro plays without it");
        }
    }
    return ok;
}

void Car::ResolveRepeatedWheels() {
    // A reference in a file can only name the first component of a type on an object, so entries that name
    // the same joint stand for that object's joints in order.
    for (size_t i = 1; i < wheels.size(); ++i) {
        if (!wheels[i]) continue;
        bool repeated = false;
        for (size_t k = 0; k < i; ++k) repeated = repeated || wheels[k] == wheels[i];
        if (!repeated) continue;
        // With joints A and B on one object and wheels = {A, A}, entry 1 repeats entry 0; A is in
        // use and B is not, so the list becomes {A, B}. If no joint is left over, the entry stays
        // repeated and Validate rejects it when it is entry 1.
        for (auto* joint : wheels[i]->GetComponents<engine::WheelJoint2D>()) {
            bool used = false;
            for (auto& w : wheels) used = used || w == joint;
            if (!used) {
                wheels[i] = joint;
                break;
            }
        }
    }
}

void Car::Start() {
    // Has to run before Validate, which rejects two equal entries, and before
    // IgnoreDriverAgainstCar, which reaches the wheel bodies through this list.
    ResolveRepeatedWheels();
    valid_ = Validate();
    spriteRenderer_ = GetComponent<engine::SpriteRenderer>();
    audioSource_ = GetComponent<engine::AudioSource>();
    engineHumVolume_ = OrvandiLib::Audio::EffectLoopVolume(audioSource_.get());
    nitroVolume_ = OrvandiLib::Audio::EffectLoopVolume(nitroSource.get());
    FollowEffectVolume();

    // Own copies, so that the flashing tints this car only.
    if (spriteRenderer_) spriteRenderer_->material();
    for (auto& r : wheelRenderers) {
        if (r) r->material();
    }

    if (ragdollRoot) {
        // Kept relative to the parent, so the seat is still right wherever the car has driven by
        // the time ResetRagdoll uses it.
        originalRootPosition_ = ragdollRoot->transform()->localPosition();
        originalRootRotation_ = ragdollRoot->transform()->localRotation();
    }
    if (headForwarder) {
        // The callback tests its own reference to the car before using it, and OnDestroy removes
        // the subscription by the id kept here.
        engine::Ref<Car> self(this);
        headSubscription_ = headForwarder->CollisionEnterEvent2D.Add([self](const engine::Collision2D& c) {
            if (self) self->OnHeadCollision(c);
        });
    }
    IgnoreDriverAgainstCar();
    ragdollOriginalPoses_.clear();
    // The parent is stored along with the position because DetachRagdoll cuts the link to it.
    // ResetRagdoll looks a body up by its id, so one added to solverTargets after this point has
    // no seat to return to and is logged there.
    for (auto& body : solverTargets) {
        if (!body) continue;
        engine::Transform* t = body->transform();
        ragdollOriginalPoses_[body->GetInstanceID()] = {t->parent(), t->localPosition()};
    }
}

void Car::IgnoreDriverAgainstCar() {
    // The seated driver overlaps the cockpit; a driver thrown out would otherwise be shot out of the body
    // the moment his bodies are switched on, and a bobbing head would push the car it sits in.
    std::vector<engine::Collider2D*> car = GetComponents<engine::Collider2D>();
    // The wheels are bodies of their own, so their colliders have to be added to those on the
    // car's object.
    for (auto& joint : wheels) {
        if (joint && joint->connectedBody()) {
            for (auto* c : joint->connectedBody()->GetComponents<engine::Collider2D>()) car.push_back(c);
        }
    }
    std::vector<engine::Collider2D*> driver;
    // The three sources can overlap, for instance when the head lies below ragdollRoot, so a
    // collider already listed is passed over.
    auto collect = [&driver](engine::GameObject* o) {
        for (auto* c : o->GetComponentsInChildren<engine::Collider2D>(true)) {
            if (std::find(driver.begin(), driver.end(), c) == driver.end()) driver.push_back(c);
        }
    };
    if (ragdollRoot) collect(ragdollRoot->gameObject());
    for (auto& body : solverTargets) {
        if (body) collect(body->gameObject());
    }
    if (headForwarder) collect(headForwarder->gameObject());
    for (auto* d : driver) {
        for (auto* c : car) {
            if (d != c) engine::Physics2D::IgnoreCollision(d, c, true);
        }
    }
}

void Car::OnDestroy() {
    if (headForwarder) headForwarder->CollisionEnterEvent2D.Remove(headSubscription_);
    headSubscription_ = 0;
}

// Pedals and nitro --------------------------------------------------------------------------------------

float Car::ChassisVelocityX() const { return chassi ? chassi->velocity().x : 0.0f; }

// The sound hangs on the change to a negative pedal, so holding the brake over many calls plays it
// once. With the default limit of 5, vx = 8 gives the strong sound and vx = 3 the normal one;
// standing, rolling backwards or being in the air gives none.
void Car::SetInput(float v) {
    if (v < 0.0f && onGround_ && input_ >= 0.0f) {
        float vx = ChassisVelocityX();
        if (vx > velocityToHardBreakSFX) {
            OrvandiLib::Audio::SoundManager::PlaySFX("strong break");
        } else if (vx > 0.0f) {
            OrvandiLib::Audio::SoundManager::PlaySFX("break");
        }
    }
    input_ = v;
}

// Acts on a change of state only, so repeating the same value does not restart the clip. The start
// clip plays once while a routine waits out its length, then NitroLoop swaps in the looping one.
void Car::SetBoosting(bool b) {
    if (!boosting_ && b) {
        auto start = NitroClip(kNitroStart);
        if (nitroSource) {
            nitroSource->SetClip(start);
            nitroSource->SetLoop(false);
            nitroSource->Play();
        }
        // A wait still running from before would cut the new start clip short by switching to the
        // loop too early.
        if (nitroCouroutine_) StopRoutine(nitroCouroutine_);
        nitroCouroutine_ = {};
        if (gameObject()->activeInHierarchy()) nitroCouroutine_ = StartRoutine(WaitForClipEnd(start, true));
        // Ending the boost does not clear this: the flame burns on until UpdateNitroFlame finds
        // the car too slow or tilted off the ground.
        visualBoosting_ = true;
    } else if (boosting_ && !b) {
        if (nitroSource) nitroSource->Stop();
        if (nitroCouroutine_) StopRoutine(nitroCouroutine_);
        nitroCouroutine_ = {};
    }
    boosting_ = b;
}

engine::Routine Car::WaitForClipEnd(std::shared_ptr<engine::AudioClip> clip, bool switchToLoop) {
    co_await engine::WaitForSeconds{clip ? clip->length() : 0.0f};
    if (switchToLoop) NitroLoop();
}

void Car::NitroLoop() {
    // The routine that calls this is at its end, so its handle is dropped and SetBoosting has
    // nothing finished to stop.
    nitroCouroutine_ = {};
    if (!nitroSource) return;
    nitroSource->SetLoop(true);
    nitroSource->SetClip(NitroClip(kNitroLoop));
    nitroSource->Play();
}

// Physics step ------------------------------------------------------------------------------------------

void Car::FixedUpdate() {
    if (!chassi) return;
    float vx = chassi->velocity().x;

    float speed;
    // Forward drive is a negative motor speed, and a pedal against the direction of travel adds
    // breakForce. With both forces at 1, input 1 from a stand gives -1, input -1 from a stand
    // gives 1, and input -1 while rolling forward gives 1 + 1 = 2.
    if ((input_ < 0.0f && vx > 0.0f) || (input_ > 0.0f && vx < 0.0f)) {
        speed = breakForce - input_ * carForce;
    } else {
        speed = -input_ * carForce;
    }
    for (auto& joint : wheels) {
        if (!joint) continue;
        engine::JointMotor2D motor;
        motor.motorSpeed = speed;
        motor.maxMotorTorque = maxForce;
        joint->SetMotor(motor);
        // Without a pedal the motor is switched off and the wheels roll freely; a motor left on at
        // speed 0 would brake them.
        joint->SetUseMotor(input_ != 0.0f);
    }

    if (boosting_) {
        // The torque opposes the present spin and so damps turning during a boost. The push
        // follows the car's own right axis, in the air as well as on the ground.
        chassi->AddTorque(-chassi->angularVelocity());
        chassi->AddForce(Right2D(*chassi->transform()) * boostForce);
    }

    const float dt = engine::Time::fixedDeltaTime();
    const Vector2 at = chassi->position();
    // The anchor moves only once the chassis is more than kStayRadius away. A car rocking inside
    // that circle keeps adding up time, while a driving one clears both timers each time it leaves
    // the circle.
    if ((at - stayAnchor_).magnitude() > kStayRadius) {
        stayAnchor_ = at;
        stayTime_ = 0.0f;
        stuckTime_ = 0.0f;
    } else {
        stayTime_ += dt;
        // Both wheels down, the car can drive off (a push against a wall is the player's to undo); a frame
        // with no pedal held neither counts nor forgives.
        if (!fullGround_ && (input_ != 0.0f || IsUpsideDown())) stuckTime_ += dt;
    }

    // The flag comes from the latest CalculateGround, which Update runs. In the air the step ends
    // here, so there is no down force and timeInAir_ keeps growing.
    if (!onGround_) {
        timeInAir_ += dt;
        return;
    }
    // Clearing the time right after the call makes this one report per landing. IsFlipped and
    // Descapotar clear it as well, so air time from before them is not reported.
    if (timeInAir_ > 0.0f) LevelCalls::CarTouchedFloor(timeInAir_);
    timeInAir_ = 0.0f;
    // The test also keeps a negative speed out of the square root. The force grows more slowly
    // than the speed: with downForce 1 it is 2 at vx = 4 and 4 at vx = 16.
    if (vx > 0.0f) chassi->AddForce(Vector2{0.0f, -1.0f} * (downForce * std::sqrt(vx)));
}

// Frame -------------------------------------------------------------------------------------------------

bool Car::WheelOnGround(int index) const {
    // The ray runs straight down in the world from the wheel's centre, whatever the car's tilt.
    // The index has no lower check, so it must be 0 or more; a missing entry or joint counts as
    // off the ground.
    if (index >= static_cast<int>(wheels.size()) || !wheels[index]) return false;
    engine::Rigidbody2D* wheel = wheels[index]->connectedBody();
    if (!wheel) return false;  // burst and gone
    return HitsGround(wheel->transform()->position(), {0.0f, -1.0f}, wheelRadius, ignoreCarMask.value);
}

// The sound and the puff compare the new rays with the flags of the previous call, so the flags
// may be overwritten only after them. The first wheel to touch plays the sound, while the puff
// waits for both: landing on one wheel gives the sound at once and the puff when the other comes
// down.
void Car::CalculateGround() {
    bool g0 = WheelOnGround(0);
    bool g1 = WheelOnGround(1);
    if (roda0Part) roda0Part->emission.rateOverDistanceMultiplier = g0 ? 1.0f : 0.0f;
    if (roda1Part) roda1Part->emission.rateOverDistanceMultiplier = g1 ? 1.0f : 0.0f;
    if ((g0 || g1) && !onGround_) OrvandiLib::Audio::SoundManager::PlaySFX("car falling");
    if (g0 && g1 && !fullGround_) Play(landingPart);
    onGround_ = g0 || g1;
    fullGround_ = g0 && g1;
    onWheelie_ = g0 && !g1;
    // Refreshed only with both wheels down, so it still holds the place from before the car got
    // caught when Unstick asks for it.
    if (fullGround_ && chassi) {
        lastFullGround_ = chassi->position();
        hadFullGround_ = true;
    }
}

// Both tests are needed: at the top of a jump the speed can be near zero for an instant, and a car
// rocking on one spot stays there while still moving.
bool Car::IsAtRest() const {
    return stayTime_ > kSettleSeconds && chassi && chassi->velocity().magnitude() < kStillSpeed;
}

bool Car::IsUpsideDown() const {
    if (!chassi) return false;
    // The car's right axis against the world's gives 0 when level, 90 or -90 on its side and 180
    // on its roof. Exactly 90 does not count as upside down.
    float a = SignedAngle(Vector2::right(), Right2D(*chassi->transform()));
    return a > 90.0f || a < -90.0f;
}

bool Car::IsFlipped() {
    if (!chassi) return false;
    engine::Transform* t = chassi->transform();
    float a = SignedAngle(Vector2::right(), Right2D(*t));
    Vector3 p = t->position();
    // The ray follows the car's own up axis, which points at the ground when it lies on its roof.
    // The angle is needed as well, since an upright car under a low ceiling tagged as ground would
    // also get a hit.
    if (HitsGround({p.x, p.y}, Up2D(*t), flipCheck, ignoreCarMask.value) && (a > 90.0f || a < -90.0f)) {
        timeInAir_ = 0.0f;
        return true;
    }
    return false;
}

void Car::FlashTint(float k) {
    engine::Color tint{k, k, k, k};
    auto apply = [&](engine::SpriteRenderer* r) {
        if (!r) return;
        engine::Material* m = r->material();
        // Writing only on a difference spares the material a change in all the frames where the
        // tint stays at 0.
        if (m && !(m->HasProperty("_AddColor") && m->GetColor("_AddColor") == tint)) m->SetColor("_AddColor", tint);
    };
    apply(spriteRenderer_.get());
    for (auto& r : wheelRenderers) apply(r.get());
}

void Car::CountFlips() {
    // Needs to run every frame: SignedAngle takes the shorter way round, so a turn of 200 degrees
    // between two calls would count as -160.
    if (!chassi) return;
    Vector2 r = Right2D(*chassi->transform());
    // A measured turn carries float noise of about 1e-5 degrees; kept to a thousandth of a degree the turns
    // add up exactly, so that exactly 240 degrees after a flip stays on the near side of the limit.
    flipCounter_ += std::round(SignedAngle(lastRight_, r) * 1000.0f) / 1000.0f;
    lastRight_ = r;
    // Counter-clockwise turns add up to a backflip. Just past 300 it is reported and the counter
    // goes to -60, the part of the circle still to come, so the car is back near 0 when level. The
    // next backflip needs another 360 degrees, from -60 to 300. The block below mirrors this for
    // frontflips.
    if (flipCounter_ > kFlipLimit) {
        flipCounter_ = -60.0f;
        LevelCalls::OnCarBackflip();
    }
    if (flipCounter_ < -kFlipLimit) {
        flipCounter_ = 60.0f;
        LevelCalls::OnCarFrontflip();
    }
}

void Car::UpdateEnginePitch(float vx) {
    inputTime_ = vx * 0.1f;
    float pitch;
    if (vx > 0.0f) {
        // The factors 0.1 and 0.2 make the pitch reach its maximum at a speed of 50. With the
        // defaults, vx = 25 gives 0.5 and a pitch of 1.3; vx = -25 takes the other branch and
        // gives 1.3 * 0.5 = 0.65. Standing still also takes that branch.
        pitch = engine::Mathf::Lerp(motorPitchMin, motorPitchMax, engine::Mathf::Clamp01(inputTime_ * 0.2f));
    } else {
        pitch = engine::Mathf::Lerp(motorPitchMin, motorPitchMax, engine::Mathf::Clamp01(inputTime_ * -0.2f)) *
                reverseMotorMultiplier;
    }
    if (audioSource_) audioSource_->SetPitch(pitch);
}

void Car::UpdateNitroFlame(float vx) {
    if (boostPart) {
        // Either flag keeps the flame lit. visualBoosting_ is cleared further down, after the
        // flame was set, so the flame goes out on the next Update.
        bool on = boosting_ || visualBoosting_;
        if (boostPart->gameObject()->activeSelf() != on) boostPart->gameObject()->SetActive(on);
    }
    if (visualBoosting_) {
        // The difference from 0 brings a rotation that has grown over several turns back to within
        // 180 degrees: 370 becomes 10, which is within the limit of 45.
        float tilt = chassi ? engine::Mathf::DeltaAngle(0.0f, chassi->rotation()) : 0.0f;
        if (vx < velocitySlowToDisableBoost || (!fullGround_ && std::fabs(tilt) > 45.0f)) visualBoosting_ = false;
    }
}

void Car::DrawGuides() const {
    using engine::Gizmos;
    const engine::Color green{0.2f, 0.9f, 0.3f, 1.0f};
    const engine::Color blue{0.3f, 0.5f, 1.0f, 1.0f};
    // The chassis is used without a test here; Update checks it before calling.
    engine::Transform* t = chassi->transform();
    Vector3 p = t->position();
    auto guide = [&](Vector3 from, Vector3 direction, float length, engine::Color color) {
        Vector3 end = from + direction * length;
        Gizmos::DrawLine(from, end, color);
        Gizmos::DrawLine(end - Vector3{0.1f, 0.0f, 0.0f}, end + Vector3{0.1f, 0.0f, 0.0f}, color);
    };
    guide(p, t->up() * -1.0f, groundCheck, green);
    guide(p, t->up(), flipCheck, blue);
    for (size_t i = 0; i < wheels.size() && i < 2; ++i) {
        if (wheels[i] && wheels[i]->connectedBody()) {
            Vector3 w = wheels[i]->connectedBody()->transform()->position();
            Gizmos::DrawLine(w, w + Vector3{0.0f, -wheelRadius, 0.0f}, blue);
        }
    }
}

void Car::Update() {
    // Comes first because the sparks and the flame below read the ground flags of this same frame.
    if (valid_) CalculateGround();
    // The ray guides of the editor, drawn in development runs.
    if (engine::Gizmos::enabled() && chassi) DrawGuides();

    flashTime_ -= engine::Time::deltaTime();
    // Maps the sine from -1..1 to 0..1. Once the time has run out k is 0, and it still has to be
    // passed on, as that wipes the last tint off the car.
    float k = flashTime_ > 0.0f ? (std::sin(engine::Time::time() * flashSpeed) + 1.0f) * 0.5f : 0.0f;
    FlashTint(k);

    CountFlips();
    if (sparksPart) sparksPart->emission.rateOverTime = onWheelie_ ? kSparksRate : 0.0f;
    float vx = ChassisVelocityX();
    UpdateEnginePitch(vx);
    UpdateNitroFlame(vx);
    FollowEffectVolume();
}

void Car::FollowEffectVolume() {
    engineHumVolume_.Follow();
    nitroVolume_.Follow();
}

// Damage ------------------------------------------------------------------------------------------------

void Car::OnHeadCollision(const engine::Collision2D& collision) {
    // Touching the car's own object never throws the driver out. The speed is the relative one, so
    // a head at rest that is struck by something fast counts too.
    if (collision.gameObject == gameObject()) return;
    if (collision.relativeVelocity.magnitude() > velocityToConcussion) DetachRagdoll();
}

void Car::DetachRagdoll() {
    // Further hits end here until ResetRagdoll has seated the driver again.
    if (ragdollDetached_) return;
    if (ragdollRoot) ragdollRoot->SetSimulated(true);
    for (auto& body : solverTargets) {
        if (!body) continue;
        // Taken off the parent so that the body moves by its own physics and is no longer carried
        // along by the car.
        body->transform()->SetParent(nullptr, true);
        body->SetSimulated(true);
    }
    ragdollDetached_ = true;
}

void Car::ResetRagdoll() {
    if (!ragdollDetached_) return;
    if (ragdollRoot) {
        ragdollRoot->SetSimulated(false);
        ragdollRoot->transform()->SetLocalPosition(originalRootPosition_);
        ragdollRoot->transform()->SetLocalRotation(originalRootRotation_);
    }
    for (auto& body : solverTargets) {
        if (!body) continue;
        auto pose = ragdollOriginalPoses_.find(body->GetInstanceID());
        if (pose == ragdollOriginalPoses_.end()) {
            engine::Log::Error("Car on " + gameObject()->path() + ": " + body->gameObject()->path() +
                               " was not among the solver targets at start and cannot be seated again");
            continue;
        }
        // The parent has to be set first: the stored position is relative to it and would mean
        // another place under any other parent.
        body->transform()->SetParent(pose->second.parent.get(), true);
        body->transform()->SetLocalPosition(pose->second.localPosition);
        body->SetSimulated(false);
    }
    ragdollDetached_ = false;
}

void Car::Descapotar() {
    transform()->Translate({0.0f, 4.0f, 0.0f});
    if (chassi) {
        // The transform is turned as well as the body, because lastRight_ is read from the
        // transform below and must see the car level.
        chassi->transform()->SetRotation(engine::Quaternion::identity());
        chassi->SetRotation(0.0f);
        chassi->SetAngularVelocity(0.0f);
        chassi->SetVelocity({0.0f, 0.0f});
    }
    for (size_t i = 0; i < wheels.size() && i < 2; ++i) {
        if (!wheels[i]) continue;
        if (auto* body = wheels[i]->GetComponent<engine::Rigidbody2D>()) body->SetAngularVelocity(0.0f);
    }
    // Setting the car upright is no turn of its own, and the time it lay there no air time: the flip counter
    // goes on from here, and the drop back to the ground scores nothing.
    if (chassi) lastRight_ = Right2D(*chassi->transform());
    timeInAir_ = 0.0f;
    stayTime_ = 0.0f;
    stuckTime_ = 0.0f;
    Play(descapoteParticle);
    // Starts the flashing and the immunity together, as IsImmune reads the same timer.
    flashTime_ = timeFlashing;
    if (lifes >= 1 && !carBroken.empty() && spriteRenderer_) {
        // Fewer lives pick a later sprite: 3 gives index 0, 2 gives 1 and 1 gives 2. The clamp
        // holds the index in range when there are more than 3 lives or too few sprites.
        int index = engine::Mathf::Clamp(3 - lifes, 0, static_cast<int>(carBroken.size()) - 1);
        spriteRenderer_->sprite = carBroken[static_cast<size_t>(index)];
    }
    ResetRagdoll();
}

void Car::Unstick() {
    // Descapotar lifts the car by 4 m; from a stand on both wheels, 2 m is enough to come down upright.
    if (chassi && hadFullGround_) {
        // Aims below the stored place because Descapotar still adds its 4: from a stored height of
        // 3 the target is 3 + 2 - 4 = 1, which ends at 5.
        const Vector2 to = lastFullGround_ + Vector2{0.0f, 2.0f - 4.0f};
        const Vector2 from = chassi->position();
        transform()->Translate({to.x - from.x, to.y - from.y, 0.0f});
    }
    Descapotar();
}

void Car::SetOnFire() {
    // While the fire is playing a further call does nothing, so it does not start a second
    // countdown.
    if (fireParticle && fireParticle->isPlaying()) return;
    Play(fireParticle);
    StartRoutine(WaitToExplode());
}

engine::Routine Car::WaitToExplode() {
    co_await engine::WaitForSeconds{explosionAfterFireTime};
    Explode();
    LevelCalls::OpenLosePopup();
}

void Car::Explode() {
    // Index 3 is kept for the wreck, as Descapotar goes no further than 2. With fewer than four
    // sprites the car keeps the one it has.
    if (spriteRenderer_ && carBroken.size() >= 4) spriteRenderer_->sprite = carBroken[3];
    if (explodeParticles && explodeParticles->root()) {
        engine::Instantiate(explodeParticles->root(), transform()->position(), engine::Quaternion::identity());
    }
    LevelCalls::ScreenShake(50.0f);
}

// Reflection --------------------------------------------------------------------------------------------

void Car::Reflect(engine::TypeBuilder<Car>& t) {
    // Ties each member to the name that authored data and calls by name use. Renaming a member in
    // C++ is harmless as long as its string here stays the same.
    t.Field("carForce", &Car::carForce)
        .Field("maxForce", &Car::maxForce)
        .Field("downForce", &Car::downForce)
        .Field("groundCheck", &Car::groundCheck)
        .Field("flipCheck", &Car::flipCheck)
        .Field("wheelRadius", &Car::wheelRadius)
        .Field("breakForce", &Car::breakForce)
        .Field("velocityToHardBreakSFX", &Car::velocityToHardBreakSFX)
        .Field("ignoreCarMask", &Car::ignoreCarMask)
        .Field("motorPitchMin", &Car::motorPitchMin)
        .Field("motorPitchMax", &Car::motorPitchMax)
        .Field("reverseMotorMultiplier", &Car::reverseMotorMultiplier)
        .Field("explosionAfterFireTime", &Car::explosionAfterFireTime)
        .Field("velocitySlowToDisableBoost", &Car::velocitySlowToDisableBoost)
        .Field("flashSpeed", &Car::flashSpeed)
        .Field("timeFlashing", &Car::timeFlashing)
        .Field("velocityToConcussion", &Car::velocityToConcussion)
        .Field("lifes", &Car::lifes)
        .Field("rotationLockAir", &Car::rotationLockAir)
        .Field("airRotationForce", &Car::airRotationForce)
        .Field("timeInAirToRotate", &Car::timeInAirToRotate)
        .Field("rotationLockDrag", &Car::rotationLockDrag)
        .Field("boostForce", &Car::boostForce)
        .Field("chassi", &Car::chassi)
        .Field("wheels", &Car::wheels)
        .Field("ejectPoint", &Car::ejectPoint)
        .Field("nitroSource", &Car::nitroSource)
        .Field("wheelRenderers", &Car::wheelRenderers)
        .Field("roda0Part", &Car::roda0Part)
        .Field("roda1Part", &Car::roda1Part)
        .Field("warmupPart", &Car::warmupPart)
        .Field("sparksPart", &Car::sparksPart)
        .Field("boostPart", &Car::boostPart)
        .Field("landingPart", &Car::landingPart)
        .Field("groundBoostPart", &Car::groundBoostPart)
        .Field("fireParticle", &Car::fireParticle)
        .Field("descapoteParticle", &Car::descapoteParticle)
        .Field("solverTargets", &Car::solverTargets)
        .Field("headForwarder", &Car::headForwarder)
        .Field("ragdollRoot", &Car::ragdollRoot)
        .Field("stickmanParent", &Car::stickmanParent)
        .Field("explodeParticles", &Car::explodeParticles)
        .Field("carBroken", &Car::carBroken)
        .Method("SetOnFire", &Car::SetOnFire)
        .Method("Explode", &Car::Explode)
        .Method("SetFlashTimeout", &Car::SetFlashTimeout)
        .Method("Descapotar", &Car::Descapotar)
        .Method("DetachRagdoll", &Car::DetachRagdoll)
        .Method("ResetRagdoll", &Car::ResetRagdoll)
        .Method("SetBoosting", &Car::SetBoosting)
        .Method("SetInput", &Car::SetInput);
}
