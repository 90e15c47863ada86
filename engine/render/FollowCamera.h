#pragma once
#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {

class Camera;
class Transform;

// Drives a camera (the main one unless `camera` is set) after everything has moved: follows `target` with
// damping, sets the camera's orthographic size, and adds a shake from smooth 2D noise. The noise stage's
// amplitudeGain scales the shake (0: none) and frequencyGain its speed; the level sets the gain every frame.
// On a screen wider than widestAspect the view keeps that aspect's width: the size the camera gets shrinks
// by widestAspect / aspect and the offset with it, so the target keeps its size and place on any wide screen
// instead of turning into a speck in the middle of a panorama.
class FollowCamera : public Behaviour {
public:
    struct Noise {
        float amplitudeGain = 0.0f;
        float frequencyGain = 1.0f;
        Vector2 amplitude{0.5f, 0.5f};  // world units at gain 1
        Vector2 frequency{1.0f, 1.0f};  // wobbles per second at gain 1
        static void Reflect(TypeBuilder<Noise>& t);
    };

    Ref<Transform> target;
    Ref<Camera> camera;
    Vector2 offset{0.0f, 0.0f};    // added to the target's position
    Vector2 damping{0.5f, 0.5f};   // seconds to close almost all of the gap, per axis; 0 follows exactly
    float orthographicSize = 5.0f;
    float widestAspect = 0.0f;     // width over height; 0 lets the view widen with the screen
    Noise noise;

    void Awake() override;
    void LateUpdate() override;

    // Jumps to the target without damping (level starts, respawns).
    void SnapToTarget();
    Camera* drivenCamera() const;
    Vector2 followPosition() const { return follow_; }
    Vector2 noiseOffset() const;
    // 1, or less on a screen wider than widestAspect: the factor on the size and the offset.
    float WideScreenScale() const;

    static void Reflect(TypeBuilder<FollowCamera>& t);

private:
    Vector2 follow_{};
    bool placed_ = false;
    float noiseTime_ = 0.0f;
    uint32_t seedX_ = 1;
    uint32_t seedY_ = 2;
};

}  // namespace engine
