/*
 * Turns the level's numbers into needle angle, texts, sprites and bar fill. Speed and time are
 * written out as soon as they are passed in, while life and score are only stored as targets that
 * Update closes in on each frame. Every widget reference is tested before use, so a scene may
 * leave some unset.
 */
#include "game/level/HUDController.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ui/ProgressBar.h"
#include "game/level/GameManager.h"
#include "game/level/LevelFormat.h"

void HUDController::Reflect(engine::TypeBuilder<HUDController>& t) {
    t.Field("speedNeedle", &HUDController::speedNeedle)
        .Field("speedText", &HUDController::speedText)
        .Field("timeRemainingText", &HUDController::timeRemainingText)
        .Field("currentMedal", &HUDController::currentMedal)
        .Field("nextMedal", &HUDController::nextMedal)
        .Field("nextMedalScoreText", &HUDController::nextMedalScoreText)
        .Field("nextScoreBar", &HUDController::nextScoreBar)
        .Field("speedMaxValue", &HUDController::speedMaxValue)
        .Field("visualSpeedMultiplier", &HUDController::visualSpeedMultiplier)
        .Field("lifeBarAnimator", &HUDController::lifeBarAnimator)
        .Field("lifeBar", &HUDController::lifeBar)
        .Field("medals", &HUDController::medals)
        .Method("DisableSpeedMeter", &HUDController::DisableSpeedMeter)
        .Method("SetTargetLife", &HUDController::SetTargetLife);
}

// An index outside the list gives null, and the flag keeps the error to one log entry per
// controller, since this can be asked for every frame.
std::shared_ptr<engine::Sprite> HUDController::Medal(int index) {
    if (index >= 0 && index < static_cast<int>(medals.size())) return medals[static_cast<size_t>(index)];
    if (!medalsReported_) {
        medalsReported_ = true;
        engine::Log::Error("HUDController on " + gameObject()->path() + ": medals has no sprite for " +
                           std::to_string(index) + " medals; that medal shows empty");
    }
    return nullptr;
}

void HUDController::UpdateScoreBar(float current, float max, int medal) {
    // Capping the target at max stops the fill at the threshold: a score of 130 against 100 eases
    // to 100.
    targetScore_ = std::min(current, max);
    if (nextScoreBar) nextScoreBar->SetValue(std::min(currentScore_, max), max);
    const int count = static_cast<int>(medals.size());
    if (currentMedal) currentMedal->SetSprite(Medal(medal));
    if (nextMedal) {
        // The clamp repeats the last sprite once there is none above it: with four sprites, medal
        // 3 shows sprite 3 here too.
        nextMedal->SetSprite(Medal(std::min(medal + 1, count - 1)));
        nextMedal->gameObject()->SetActive(medal < count);
    }
    if (nextMedalScoreText) {
        nextMedalScoreText->SetText(OrvandiLib::UI::FormatNumber(max, ""));
        nextMedalScoreText->gameObject()->SetActive(medal < count);
    }
}

void HUDController::UpdateSpeed(float speed) {
    // Only the needle is clamped. With the default values, speed 50 points it at 0 degrees and 120
    // leaves it at -90, while the text reads 360.
    float t = engine::Mathf::Clamp01(speed / speedMaxValue);
    float angle = engine::Mathf::Lerp(90.0f, -90.0f, t);
    if (speedNeedle) speedNeedle->transform()->SetRotation(engine::Quaternion::AngleZ(angle));
    if (speedText) speedText->SetText(LevelFormat::Truncated(visualSpeedMultiplier * speed) + "<size=30>km/h");
}

void HUDController::UpdateTimeRemainingText(float timeRemaining) {
    float t = std::max(timeRemaining, 0.0f);
    // Without a live level only the lower bound of zero applies.
    if (GameManager* level = GameManager::Instance.get()) t = std::min(t, level->timeToEnd);
    if (timeRemainingText) timeRemainingText->SetText(LevelFormat::MinutesSeconds(t));
}

void HUDController::DisableSpeedMeter() {
    if (!speedNeedle) return;
    // Hiding the needle's parent takes everything else under it away too; a needle with no parent
    // is hidden alone.
    engine::Transform* dial = speedNeedle->transform()->parent();
    (dial ? dial->gameObject() : speedNeedle->gameObject())->SetActive(false);
}

// Life counts in quarters of a 100-point bar, so 3 gives a target of 75.
void HUDController::SetTargetLife(int life) { targetLife_ = static_cast<float>(life) * 0.25f * 100.0f; }

void HUDController::Update() {
    float s = engine::Time::deltaTime();
    // Closes a tenth of the gap per 1/60 second frame: from 100 toward 75, the first step lands on
    // 97.5.
    currentLife_ += s * ((targetLife_ - currentLife_) / 10.0f) * 60.0f;
    if (lifeBar) lifeBar->value = currentLife_;
    currentScore_ += s * ((targetScore_ - currentScore_) / 10.0f) * 60.0f;
    if (nextScoreBar) nextScoreBar->value = currentScore_;
}
