#pragma once
#include <string>
#include <vector>

#include "engine/object/Ref.h"

namespace engine {
class Component;
class Object;
}  // namespace engine

class GameManager;

// The level's stunt points: the one scoring entry with its floating title, the stunts the car and the props
// report, the crate combo, the live air and wheelie counter, the running score with its medal count, and
// the driver-out timer that costs lives. Part of GameManager, which owns the authored values it reads.
class StuntScoring {
public:
    explicit StuntScoring(GameManager& level) : level_(level) {}

    void RegisterScore(float score, const std::string& scoreText);
    void PlayManobraAnimation(const std::string& title, const std::string& points);
    void OnCarBackflip();
    void OnCarFrontflip();
    void CarTouchedFloor(float timeInAir);
    void OnFireRing(engine::Component* ring);
    void BreakBox();
    void OnDetonateTnt();

    // Pieces of the drive step, in the order it runs them.
    void CrateCombo(float dt);
    void AirAndWheelie(float dt);
    void DriverOut(float dt);
    // Every frame, in both phases.
    void ScoreDisplay();

    float manobraScore() const { return manobraScore_; }
    float lastScore() const { return lastScore_; }
    int medalCount() const { return medalCount_; }
    float timeFlipped() const { return timeFlipped_; }
    int boxBroken() const { return boxBroken_; }

    static int CountMedals(const std::vector<float>& thresholds, float roundedScore);

private:
    void SetAirTextActive(bool active);

    GameManager& level_;
    float timeFlipped_ = 0.0f;
    std::vector<engine::Ref<engine::Object>> fireRings_;
    float manobraScore_ = 0.0f;
    float lastScore_ = -1.0f;
    bool wheelie_ = false;
    float wheelieTime_ = 0.0f;
    float timeSinceLastBreak_ = 0.0f;
    int boxBroken_ = 0;
    bool capoteTutorialShown_ = false;
    int medalCount_ = 0;
    bool tutorialReported_ = false;
};
