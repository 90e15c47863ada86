/*
 * Turns stunts into points, lives and HUD text for one level. Stunt events feed RegisterScore,
 * which adds to the running total and pops up a title; ScoreDisplay turns that total into the
 * score label, the medal count and the bar. CrateCombo, AirAndWheelie and DriverOut are stepped
 * with dt and keep their timers between calls, so they pay out or take a life on a later step than
 * the event that started them. The tuning values are read from the GameManager at the moment of
 * use.
 */
#include "game/level/StuntScoring.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Text.h"
#include "framework/audio/SoundManager.h"
#include "game/level/GameManager.h"
#include "game/level/HUDController.h"
#include "game/level/LevelFormat.h"
#include "game/level/Minigame.h"
#include "game/vehicle/Car.h"

namespace {

// Seconds a wheelie must exceed before it shows in the counter or pays points.
constexpr float kWheelieThreshold = 1.0f;
constexpr float kCrateShake = 20.0f;

void Sfx(const std::string& name) { OrvandiLib::Audio::SoundManager::PlaySFX(name); }

}  // namespace

// A threshold counts once the score reaches it: 100, 200 and 300 with a score of 200 give 2. The
// whole list is scanned, so the count does not depend on its order.
int StuntScoring::CountMedals(const std::vector<float>& thresholds, float roundedScore) {
    int count = 0;
    for (float s : thresholds) count += s <= roundedScore ? 1 : 0;
    return count;
}

// Once the level is dead, nothing is added and no title appears. A score of zero or less still
// changes the total, but its title has an empty points text.
void StuntScoring::RegisterScore(float score, const std::string& scoreText) {
    if (level_.dead()) return;
    manobraScore_ += score;
    std::string points = score > 0.0f ? "+" + LevelFormat::Truncated(score) : std::string();
    engine::Trace::Write("score", {{"title", scoreText}, {"points", points}, {"score", manobraScore_}});
    PlayManobraAnimation(scoreText, points);
}

// The sound plays even when there is no title template. The template itself stays untouched: a
// copy is made beside it under the same parent and gets both texts before it is switched on, so it
// does not appear with the template's wording.
void StuntScoring::PlayManobraAnimation(const std::string& title, const std::string& points) {
    static const char* const kStuntSounds[] = {"stunt 1", "stunt 2", "stunt 3"};
    Sfx(kStuntSounds[engine::Random::Range(0, 3)]);
    engine::GameObject* animator = level_.manobraAnimator.get();
    if (!animator) return;
    engine::GameObject* clone = engine::Instantiate(animator, animator->transform()->parent());
    if (!clone) return;
    auto setText = [&](const char* path, const std::string& text) {
        engine::Transform* t = clone->transform()->Find(path);
        engine::Text* label = t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
        if (label) label->SetText(text);
    };
    setText("StuntTitleHolder/StuntTitleText", title);
    setText("StuntTitleHolder/StuntPointsText", points);
    clone->SetActive(true);
    // Scatters the titles so that stunts in quick succession do not cover each other: the copy
    // lands at most distanceBetweenScoreAnimator from its starting point, with z set to 0.
    engine::Vector2 r = engine::Random::insideUnitCircle();
    engine::Vector3 p = clone->transform()->position();
    const float spread = level_.distanceBetweenScoreAnimator;
    clone->transform()->SetPosition({p.x + r.x * spread, p.y + r.y * spread, 0.0f});
}

void StuntScoring::OnCarBackflip() {
    const bool driving = level_.currentPhase() == GameManager::GamePhase::Drive;
    engine::Trace::Write("flip", {{"direction", "back"}, {"phase", driving ? "Drive" : "Intro"}});
    if (driving) RegisterScore(level_.backflipPoint, "De Costas!");
}

void StuntScoring::OnCarFrontflip() {
    const bool driving = level_.currentPhase() == GameManager::GamePhase::Drive;
    engine::Trace::Write("flip", {{"direction", "front"}, {"phase", driving ? "Drive" : "Intro"}});
    if (driving) RegisterScore(level_.frontflipPoint, "Mortal!");
}

// Longer jumps pay in proportion: 2.5 seconds at an airPoint of 10 give 25. A jump of exactly
// minTimeInAir pays nothing.
void StuntScoring::CarTouchedFloor(float timeInAir) {
    engine::Trace::Write("landing", {{"airTime", timeInAir}});
    if (timeInAir > level_.minTimeInAir) RegisterScore(level_.airPoint * timeInAir, "Aéreo!");
}

// A ring pays once per level object, however often the car passes it. It is remembered before
// RegisterScore runs, so a ring crossed after death counts as used too.
void StuntScoring::OnFireRing(engine::Component* ring) {
    engine::Object* key = ring;
    for (auto& known : fireRings_) {
        if (known.get() == key) return;
    }
    Sfx("ring of fire");
    fireRings_.emplace_back(key);
    RegisterScore(level_.fireRingPoint, "Nas Chamas!");
}

// Pays nothing itself. It restarts the countdown, so crates broken within boxPointDelay of each
// other gather in one combo for CrateCombo to pay.
void StuntScoring::BreakBox() {
    timeSinceLastBreak_ = level_.boxPointDelay;
    boxBroken_ += 1;
    level_.camera_.ScreenShake(kCrateShake);
}

void StuntScoring::OnDetonateTnt() { RegisterScore(level_.tntDetonatePoint, "TNT!"); }

void StuntScoring::CrateCombo(float dt) {
    float before = timeSinceLastBreak_;
    timeSinceLastBreak_ -= dt;
    // timeSinceLastBreak_ runs down, and the combo pays on the step that takes it from above zero
    // to below. Later steps start below zero, so they do not pay again. Three crates at a
    // boxBreakpoint of 10 give 30.
    if (timeSinceLastBreak_ < 0.0f && before > 0.0f) {
        RegisterScore(level_.boxBreakpoint * static_cast<float>(boxBroken_),
                      "Quebra " + std::to_string(boxBroken_) + " caixas!");
        boxBroken_ = 0;
    }
}

void StuntScoring::SetAirTextActive(bool active) {
    engine::Text* label = level_.airAndWheelieText.get();
    if (label && label->gameObject()->activeSelf() != active) label->gameObject()->SetActive(active);
}

// Needs level_.car to be set. Air time and wheelies share one label; when both apply, the wheelie
// text is written last and wins. A flipped car shows no air time.
void StuntScoring::AirAndWheelie(float dt) {
    Car& car = *level_.car;
    engine::Text* label = level_.airAndWheelieText.get();
    float air = car.GetTimeInAir();
    bool flipped = car.IsFlipped();
    if (flipped) air = 0.0f;
    bool airShown = !flipped && air > level_.minTimeInAir;
    if (airShown && label) label->SetText("Aéreo!\n" + LevelFormat::Truncated(air) + "s");

    bool on = car.IsOnWheelie();
    // wheelie_ and wheelieTime_ still describe the previous step here, which is how the end of a
    // wheelie is noticed. This has to run before wheelie_ is overwritten and the time is cleared
    // below.
    if (!on && wheelie_ && wheelieTime_ > kWheelieThreshold) {
        RegisterScore(wheelieTime_ * level_.wheeliePoint, "No Grau!");
    }
    wheelie_ = on;
    SetAirTextActive(airShown || (wheelie_ && wheelieTime_ > kWheelieThreshold));
    if (wheelie_) {
        wheelieTime_ += dt;
        if (label) label->SetText("Só no Grau!\n" + LevelFormat::Truncated(wheelieTime_) + "s");
    } else {
        wheelieTime_ = 0.0f;
    }
}

void StuntScoring::DriverOut(float dt) {
    Car& car = *level_.car;
    auto tutorial = [this](const char* call) {
        engine::Behaviour* hint = level_.capoteTutorialText.get();
        if (!hint) return;
        // OnExit is sent on each good step after the hint was shown, so the flag keeps a missing
        // method from filling the log.
        if (!engine::SendMessage(hint->gameObject(), call) && !tutorialReported_) {
            tutorialReported_ = true;
            engine::Log::Warning("GameManager on " + level_.gameObject()->path() + ": capoteTutorialText has no " +
                                 call + " to call; the flipped-car hint is not shown");
        }
    };
    // A driver thrown out, or a car stuck where it cannot drive on, is set back on its wheels for a life.
    if (!car.IsRagdollDetached() && !car.IsStuck()) {
        if (level_.capoteTutorial && capoteTutorialShown_) tutorial("OnExit");
        timeFlipped_ = 0.0f;
        return;
    }
    if (level_.capoteTutorial && !capoteTutorialShown_) {
        capoteTutorialShown_ = true;
        tutorial("OnEnter");
    }
    // The time adds up only over an unbroken spell in trouble, since a good step resets it above.
    // With a flipDurationToLose of 3, a car freed after 2.9 seconds keeps its life.
    timeFlipped_ += dt;
    if (timeFlipped_ > level_.flipDurationToLose && !level_.dead() && !level_.Leaving()) {
        car.lifes -= 1;
        engine::Trace::Write("life", {{"lifes", car.lifes}});
        // Below zero lives, the car is still set back, but the life bar does not animate and the
        // level does not end; only a count of exactly zero does that.
        if (car.lifes != 0) {
            if (car.IsRagdollDetached()) {
                car.Descapotar();
            } else {
                car.Unstick();
            }
            if (car.lifes >= 1) level_.StartRoutine(level_.LifeBarAnimation());
        }
        if (car.lifes == 0) {
            level_.StartRoutine(level_.LifeBarAnimation());
            car.SetOnFire();
            Sfx("fail flipped");
            level_.end_.SetDead();
        }
        timeFlipped_ = 0.0f;
    }
}

void StuntScoring::ScoreDisplay() {
    float rounded = engine::Mathf::RoundToEven(manobraScore_);
    // lastScore_ starts at -1, so a score of 0 still writes the label the first time.
    if (rounded != lastScore_) {
        if (engine::Text* label = level_.manobraScoreText.get()) label->SetText(LevelFormat::N0(rounded));
        lastScore_ = rounded;
    }
    const std::vector<float>& scores = level_.scores;
    // In a minigame the medals and the bar follow its own count, not the stunt points.
    const Minigame* minigame = level_.GetComponent<Minigame>();
    const float measured = minigame ? static_cast<float>(minigame->result()) : rounded;
    medalCount_ = CountMedals(scores, measured);
    // The medal count is already stored, so it stays right without a HUD. The empty check also
    // protects size() - 1 below, which would wrap around to a huge index.
    if (!level_.hud || scores.empty()) return;
    // The bar aims at the next threshold, or at the last one when all are reached: of three
    // thresholds, one medal picks index 1 and three medals pick index 2.
    size_t goal = std::min(static_cast<size_t>(medalCount_), scores.size() - 1);
    level_.hud->UpdateScoreBar(measured, scores[goal], medalCount_);
}
