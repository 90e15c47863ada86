#pragma once
#include <memory>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Animator;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace OrvandiLib::UI {
class ProgressBar;
}

// The level's heads-up display: speedometer, time left, the medal reached and the next one with a bar
// toward its threshold, and the life bar. The level feeds it every frame; the two bars smooth themselves.
class HUDController : public engine::Behaviour {
public:
    engine::Ref<engine::Image> speedNeedle;
    engine::Ref<engine::Text> speedText;
    engine::Ref<engine::Text> timeRemainingText;
    engine::Ref<engine::Image> currentMedal;
    engine::Ref<engine::Image> nextMedal;
    engine::Ref<engine::Text> nextMedalScoreText;
    engine::Ref<OrvandiLib::UI::ProgressBar> nextScoreBar;
    float speedMaxValue = 100.0f;
    float visualSpeedMultiplier = 3.0f;
    engine::Ref<engine::Animator> lifeBarAnimator;
    engine::Ref<OrvandiLib::UI::ProgressBar> lifeBar;
    // By medal count: index 0 is the no-medal sprite.
    std::vector<std::shared_ptr<engine::Sprite>> medals;

    void UpdateScoreBar(float current, float max, int medal);
    void UpdateSpeed(float speed);
    void UpdateTimeRemainingText(float timeRemaining);
    void DisableSpeedMeter();
    void SetTargetLife(int life);

    float currentLife() const { return currentLife_; }
    float targetLife() const { return targetLife_; }
    float currentScore() const { return currentScore_; }
    float targetScore() const { return targetScore_; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<HUDController>& t);

private:
    std::shared_ptr<engine::Sprite> Medal(int index);

    float currentLife_ = 100.0f;
    float targetLife_ = 100.0f;
    float targetScore_ = 0.0f;
    float currentScore_ = 0.0f;
    bool medalsReported_ = false;
};
