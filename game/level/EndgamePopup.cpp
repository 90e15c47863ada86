/*
 * Shows a level's result as a timed sequence. SetScore stores the result, switches on the victory
 * or failed label and starts AnimateBar, which raises the bar one threshold at a time and calls
 * ReachThreshold at each one it reaches. Whichever way the animation ends, Finish enables the
 * buttons and shows the exact score. The three button methods share Clicked.
 */
#include "game/level/EndgamePopup.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/audio/SoundManager.h"
#include "game/level/GameManager.h"
#include "game/level/LevelFormat.h"

using engine::Log;

void EndgamePopup::Reflect(engine::TypeBuilder<EndgamePopup>& t) {
    t.Base<PopupWindow>()
        .Field("levelText", &EndgamePopup::levelText)
        .Field("scoreText", &EndgamePopup::scoreText)
        .Field("barrinhaSlider", &EndgamePopup::barrinhaSlider)
        .Field("barrinhaDiamonds", &EndgamePopup::barrinhaDiamonds)
        .Field("diamondAnimators", &EndgamePopup::diamondAnimators)
        .Field("medalImage", &EndgamePopup::medalImage)
        .Field("medalAnimator", &EndgamePopup::medalAnimator)
        .Field("medalSprites", &EndgamePopup::medalSprites)
        .Field("buttons", &EndgamePopup::buttons)
        .Field("statusVictory", &EndgamePopup::statusVictory)
        .Field("statusFailed", &EndgamePopup::statusFailed)
        .Method("NextClicked", &EndgamePopup::NextClicked)
        .Method("HomeClicked", &EndgamePopup::HomeClicked)
        .Method("RestartClicked", &EndgamePopup::RestartClicked);
}

void EndgamePopup::SetScore(int score, const std::vector<float>& scores, int medal) {
    score_ = score;
    // Kept in members because AnimateBar goes on reading them over many frames after this call has
    // returned.
    scores_ = scores;
    medal_ = medal;
    animationEnded_ = false;
    // currentLevel counts from 0, so the first level reads "LEVEL 1".
    if (engine::Text* t = levelText.get()) t->SetText("LEVEL " + std::to_string(GameManager::currentLevel + 1));
    if (engine::Text* t = scoreText.get()) t->SetText("0");
    // Only the matching status is switched on; the other keeps whatever the template says.
    if (medal <= 0) {
        if (engine::GameObject* o = statusFailed.get()) o->SetActive(true);
    } else {
        if (engine::GameObject* o = statusVictory.get()) o->SetActive(true);
    }
    // A second result replaces the first rather than racing it.
    if (barRoutine_) StopRoutine(barRoutine_);
    barRoutine_ = StartRoutine(AnimateBar());
}

engine::Routine EndgamePopup::AnimateBar() {
    // Without thresholds there is no last entry to index below. Finish still has to run, or the
    // buttons would stay disabled and the popup could not be left through them.
    if (scores_.empty()) {
        Log::Error("EndgamePopup: the level has no medal thresholds; the score is shown without the bar");
        Finish();
        co_return;
    }
    const int last = static_cast<int>(scores_.size()) - 1;
    const float top = scores_[static_cast<size_t>(last)];
    // With the top threshold as its maximum the bar is measured in points, so scores go onto it
    // without conversion.
    if (engine::Slider* s = barrinhaSlider.get()) s->SetMaxValue(top);
    PlaceMarkers();

    co_await engine::WaitForSecondsRealtime{1.0f};

    bool ended = false;
    // Segment medal_ is the first one not earned; the bar starts into it and stops at the score.
    // With thresholds 100, 200, 300, score 250 and medal 2, segments 0 and 1 complete and segment
    // 2 ends near 250. With medal 3 the limit is the last index, 2, and all three complete.
    for (int i = 0; i <= std::min(medal_, last); ++i) {
        // Each segment is slower than the one before, and a reached threshold holds for as long again.
        float time = 0.0f;
        // The first three segments take 0.2, 0.5 and 0.8 seconds.
        const float delay = 0.2f + 0.3f * static_cast<float>(i);
        const float from = i == 0 ? 0.0f : scores_[static_cast<size_t>(i - 1)];
        const float to = scores_[static_cast<size_t>(i)];
        while (time < delay) {
            const float bar = from + (time / delay) * (to - from);
            ShowBar(bar);
            time += engine::Time::unscaledDeltaTime();
            co_await engine::EndOfFrame{};
            // Tested after the value was drawn, so the bar may show up to one frame's step too
            // much; Finish puts it back to the score.
            if (bar > static_cast<float>(score_)) {
                ended = true;
                break;
            }
        }
        // Frames may step over the segment's end; reaching the threshold passes a score below it all the same.
        if (!ended && to > static_cast<float>(score_)) ended = true;
        // Once the bar has passed the score no later segment earns its medal, nor is it drawn.
        if (ended) break;
        ReachThreshold(i);
        co_await engine::WaitForSecondsRealtime{delay};
    }

    if (!ended) {
        // Past the last threshold the bar stays full while the number keeps counting up to the score.
        float t = 0.0f;
        do {
            // From a top of 300 to a score of 500, t = 0.5 shows 400. The loop can end before the
            // score itself is drawn, which is left to Finish.
            ShowBar(top + t * (static_cast<float>(score_) - top));
            t += engine::Time::unscaledDeltaTime();
            co_await engine::EndOfFrame{};
        } while (t < 1.0f);
    }
    Finish();
}

void EndgamePopup::ShowBar(float value) {
    if (engine::Slider* s = barrinhaSlider.get()) s->SetValue(value);
    if (engine::Text* t = scoreText.get()) t->SetText(LevelFormat::N0(value));
}

void EndgamePopup::PlaceMarkers() {
    // AnimateBar has already turned away an empty list, for which this subtraction would wrap
    // around to a huge index.
    const size_t last = scores_.size() - 1;
    engine::Slider* slider = barrinhaSlider.get();
    const auto* bar = slider ? dynamic_cast<const engine::RectTransform*>(slider->transform()) : nullptr;
    const float width = bar ? bar->rect().width : 0.0f;
    // The flag keeps the warning to one per popup, even when SetScore is called again.
    if (barrinhaDiamonds.size() < scores_.size() && !markersReported_) {
        markersReported_ = true;
        Log::Warning("EndgamePopup: fewer threshold markers than medal thresholds; the missing ones are skipped");
    }
    for (size_t i = 0; i < last && i < barrinhaDiamonds.size(); ++i) {
        if (engine::RectTransform* marker = barrinhaDiamonds[i].get()) {
            // A threshold of 100 out of 300 on a bar 600 wide gives x = 200. Without a slider the
            // width is 0 and the markers all go to x = 0.
            marker->SetAnchoredPosition({scores_[i] / scores_[last] * width, 0.0f});
        }
    }
}

void EndgamePopup::ReachThreshold(int index) {
    const auto i = static_cast<size_t>(index);
    if (engine::Image* image = medalImage.get()) {
        // Sprites are indexed by medal count, so reaching threshold 0 shows sprite 1.
        if (i + 1 < medalSprites.size()) {
            image->SetSprite(medalSprites[i + 1]);
        } else if (!spritesReported_) {
            spritesReported_ = true;
            Log::Warning("EndgamePopup: no medal sprite for " + std::to_string(index + 1) +
                         " medals; the medal image keeps its sprite");
        }
    }
    // Starting at time 0 replays the entrance for each medal, even if the previous one is still
    // running.
    if (engine::Animator* a = medalAnimator.get()) a->Play("Enter", 0, 0.0f);
    ShowBar(scores_[i]);
    if (i < diamondAnimators.size()) {
        if (engine::Animator* a = diamondAnimators[i].get()) a->SetTrigger("Glow");
    }
}

void EndgamePopup::Finish() {
    for (auto& b : buttons) {
        if (engine::Button* button = b.get()) button->SetInteractable(true);
    }
    ShowBar(static_cast<float>(score_));
    animationEnded_ = true;
}

void EndgamePopup::SetTitle(const std::string& title) {
    // SetScore writes the same text, so a title has to be set after it or it is lost.
    if (engine::Text* t = levelText.get()) t->SetText(title);
}

void EndgamePopup::NextClicked() { Clicked(OnNext); }
void EndgamePopup::HomeClicked() { Clicked(OnHome); }
void EndgamePopup::RestartClicked() { Clicked(OnRestart); }

// The popup closes whether or not a handler was added, and the handlers are called after the close
// has been requested.
void EndgamePopup::Clicked(const Action& action) {
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    ClosePopup();
    if (action.hasHandlers()) action.Invoke();
}
