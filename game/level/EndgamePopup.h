#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/routine/Routine.h"
#include "framework/popup/PopupWindow.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class Image;
class RectTransform;
class Slider;
class Sprite;
class Text;
}  // namespace engine

// The level complete popup: the level number, a score bar that fills threshold by threshold up to the
// player's score, lighting each medal it passes, and then the next, home and restart buttons. The level is
// frozen behind it (time scale 0), so everything here runs on real time.
class EndgamePopup : public PopupWindow {
public:
    // A multicast callback: the level adds its handlers to whatever the popup already holds.
    class Action {
    public:
        void Add(std::function<void()> handler) {
            if (handler) handlers_.push_back(std::move(handler));
        }
        Action& operator+=(std::function<void()> handler) {
            Add(std::move(handler));
            return *this;
        }
        bool hasHandlers() const { return !handlers_.empty(); }
        void Invoke() const {
            // A copy: a handler may add others or tear the popup down.
            auto handlers = handlers_;
            for (auto& h : handlers) h();
        }

    private:
        std::vector<std::function<void()>> handlers_;
    };

    static void Reflect(engine::TypeBuilder<EndgamePopup>& t);

    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> scoreText;
    // "Barrinha": the score bar and what sits on it.
    engine::Ref<engine::Slider> barrinhaSlider;
    // One per threshold; all but the last are moved to their threshold, the last stays at the bar's end.
    std::vector<engine::Ref<engine::RectTransform>> barrinhaDiamonds;
    std::vector<engine::Ref<engine::Animator>> diamondAnimators;
    engine::Ref<engine::Image> medalImage;
    engine::Ref<engine::Animator> medalAnimator;
    // By medal count; entry 0 (no medal) is never shown by the popup.
    std::vector<std::shared_ptr<engine::Sprite>> medalSprites;
    // Authored non-interactable; enabled when the bar has finished.
    std::vector<engine::Ref<engine::Button>> buttons;
    engine::Ref<engine::GameObject> statusVictory;
    engine::Ref<engine::GameObject> statusFailed;

    Action OnNext;
    Action OnHome;
    Action OnRestart;

    // scores: the level's medal thresholds, ascending; score: the final score, already truncated.
    void SetScore(int score, const std::vector<float>& scores, int medal);
    // Replaces the "LEVEL n" title, for results that are no level of the catalog (the minigames).
    void SetTitle(const std::string& title);
    void NextClicked();
    void HomeClicked();
    void RestartClicked();

    int score() const { return score_; }
    int medal() const { return medal_; }
    const std::vector<float>& scores() const { return scores_; }
    // The bar animation has run to its end and the buttons are enabled.
    bool animationEnded() const { return animationEnded_; }

private:
    engine::Routine AnimateBar();
    void ShowBar(float value);
    void PlaceMarkers();
    void ReachThreshold(int index);
    void Finish();
    void Clicked(const Action& action);

    engine::RoutineHandle barRoutine_;
    std::vector<float> scores_;
    int score_ = 0;
    int medal_ = 0;
    bool animationEnded_ = false;
    bool spritesReported_ = false;
    bool markersReported_ = false;
};
