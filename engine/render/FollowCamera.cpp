/*
 * Places the driven camera in LateUpdate: follow_ closes in on the target plus offset, a noise
 * shake is added, and the sum goes to the camera's transform. The shake is not written back into
 * follow_ there, so the damping does not chase it. The first LateUpdate that finds a camera snaps
 * instead of gliding, unless SnapToTarget ran earlier. With no target follow_ stays where it is.
 */
#include "engine/render/FollowCamera.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

// The same seed and i give the same value in -1..1, so the noise needs no stored table.
float Hash(uint32_t seed, int64_t i) {
    uint32_t h = seed ^ static_cast<uint32_t>(i * 0x9E3779B1LL) ^ static_cast<uint32_t>((i >> 32) * 0x85EBCA77LL);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h) / 4294967295.0f * 2.0f - 1.0f;
}

// 1D gradient noise in about -1..1, smooth in t.
float SmoothNoise(uint32_t seed, float t) {
    float fl = std::floor(t);
    int64_t i = static_cast<int64_t>(fl);
    float f = t - fl;
    float g0 = Hash(seed, i), g1 = Hash(seed, i + 1);
    float fade = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    float n0 = g0 * f, n1 = g1 * (f - 1.0f);
    // With g0 = 1, g1 = -1 and f = 0.5, n0 and n1 are both 0.5 and the result is 1; at whole t it
    // is 0.
    return 2.0f * (n0 + (n1 - n0) * fade);
}

}  // namespace

void FollowCamera::Noise::Reflect(TypeBuilder<Noise>& t) {
    t.Field("amplitudeGain", &Noise::amplitudeGain)
        .Field("frequencyGain", &Noise::frequencyGain)
        .Field("amplitude", &Noise::amplitude)
        .Field("frequency", &Noise::frequency);
}

void FollowCamera::Awake() {
    // One seed per axis, or equal frequencies would shake the camera along a straight line.
    seedX_ = Random::NextUInt();
    seedY_ = Random::NextUInt();
}

Camera* FollowCamera::drivenCamera() const { return camera ? camera.get() : Camera::main(); }

Vector2 FollowCamera::noiseOffset() const {
    float g = noise.amplitudeGain;
    if (g == 0.0f) return {};
    return {SmoothNoise(seedX_, noiseTime_ * noise.frequency.x) * noise.amplitude.x * g,
            SmoothNoise(seedY_, noiseTime_ * noise.frequency.y) * noise.amplitude.y * g};
}

float FollowCamera::WideScreenScale() const {
    const Camera* cam = drivenCamera();
    if (!cam || widestAspect <= 0.0f) return 1.0f;
    const float aspect = cam->aspect();
    // With widestAspect 2 and aspect 2.5 the scale is 0.8: size 5 becomes 4, and size times aspect
    // stays 10.
    return aspect > widestAspect ? widestAspect / aspect : 1.0f;
}

void FollowCamera::SnapToTarget() {
    if (target) {
        Vector3 p = target->position();
        follow_ = Vector2{p.x, p.y} + offset * WideScreenScale();
    } else if (Camera* cam = drivenCamera()) {
        Vector3 p = cam->transform()->position();
        follow_ = {p.x, p.y};
    }
    placed_ = true;
}

void FollowCamera::LateUpdate() {
    Camera* cam = drivenCamera();
    if (!cam) return;
    const float dt = Time::deltaTime();
    const float scale = WideScreenScale();
    if (!placed_) {
        SnapToTarget();
    } else if (target) {
        Vector3 p = target->position();
        Vector2 goal = Vector2{p.x, p.y} + offset * scale;
        // Exponential approach: about 1% of the gap is left after `damping` seconds.
        auto approach = [dt](float value, float to, float seconds) {
            if (seconds <= 0.0f) return to;
            // The step depends on dt, so two short frames close as much of a still gap as one long
            // one.
            return value + (to - value) * (1.0f - std::exp(-dt * 4.6f / seconds));
        };
        follow_ = {approach(follow_.x, goal.x, damping.x), approach(follow_.y, goal.y, damping.y)};
    }
    // Summing the scaled steps lets frequencyGain change at run time without a jump in the noise.
    noiseTime_ += dt * noise.frequencyGain;
    Vector2 shake = noiseOffset();
    Vector3 at = cam->transform()->position();
    // Only x and y are driven; the camera keeps its own z.
    cam->transform()->SetPosition({follow_.x + shake.x, follow_.y + shake.y, at.z});
    cam->orthographicSize = orthographicSize * scale;
}

void FollowCamera::Reflect(TypeBuilder<FollowCamera>& t) {
    t.Field("target", &FollowCamera::target)
        .Field("camera", &FollowCamera::camera)
        .Field("offset", &FollowCamera::offset)
        .Field("damping", &FollowCamera::damping)
        .Field("orthographicSize", &FollowCamera::orthographicSize)
        .Field("widestAspect", &FollowCamera::widestAspect)
        .Field("noise", &FollowCamera::noise);
}

}  // namespace engine
