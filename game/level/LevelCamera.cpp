/*
 * Eases shake and zoom by a share of the remaining gap, on unscaled time so slowed or frozen game
 * time does not hold them back.
 */
#include "game/level/LevelCamera.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/FollowCamera.h"
#include "game/level/GameManager.h"

namespace {

constexpr float kCameraMinSize = 12.0f;

}  // namespace

void LevelCamera::ShakeDecay() {
    float u = engine::Time::unscaledDeltaTime();
    // At 1/60 second a fifth goes each frame: 10 becomes 8.
    screenShake_ += u * ((0.0f - screenShake_) / 5.0f) * 60.0f;
    if (engine::FollowCamera* camera = level_.virtualCamera.get()) camera->noise.amplitudeGain = screenShake_;
}

void LevelCamera::Zoom() {
    engine::FollowCamera* camera = level_.virtualCamera.get();
    if (!camera) return;
    float current = camera->orthographicSize;
    // With the level's default values, speed 10 asks for size 25, and 20 or more stays at 30.
    float target = engine::Mathf::Clamp(level_.ChassisSpeed() * level_.cameraSizeSpeed + level_.cameraSizeVelocityOffset,
                                        kCameraMinSize, level_.cameraMaxSize);
    float u = engine::Time::unscaledDeltaTime();
    camera->orthographicSize = current + u * ((target - current) / 10.0f) * 60.0f;
}
