#pragma once

class GameManager;

// The level's hold on the follow camera: the screen shake that crates, explosions and the car set and that
// dies away on real time, and the zoom that opens with the car's speed. Part of GameManager, which owns
// the camera reference and the "Camera Configs" values.
class LevelCamera {
public:
    explicit LevelCamera(GameManager& level) : level_(level) {}

    void ScreenShake(float amount) { screenShake_ = amount; }
    // Every frame that is not paused, frozen time included.
    void ShakeDecay();
    // The last piece of the drive step.
    void Zoom();

    float screenShake() const { return screenShake_; }

private:
    GameManager& level_;
    float screenShake_ = 0.0f;
};
