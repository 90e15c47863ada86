/*
 * Plays the end-of-level popup's score animation and checks what it shows and when its buttons
 * start to work. Make spawns the popup from its prefab; Play calls SetScore and then steps frames
 * of 1/60 s, recording the bar, the score text and the medal into a BarRun. The tests compare that
 * record with times worked out from the medal thresholds. While the animation plays the time scale
 * is zero, so it can advance on real time alone. The end of the animation and the buttons becoming
 * usable belong together, so a test that presses a button has to let the animation finish first.
 */
#include "game/level/EndgamePopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/popup/PopupManager.h"
#include "framework/ui/ProgressBar.h"
#include "game/level/GameManager.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

using menus_test::MenuTest;

constexpr const char* kTemplate = "prefabs/popups/EndgamePopup.prefab.json";

// What the player saw over one bar animation, frame by frame.
struct BarRun {
    float maxBar = 0.0f;          // highest slider value shown
    int numbersPastBar = 0;       // frames the text showed a number between the bar's maximum and the score
    std::vector<std::pair<float, std::shared_ptr<engine::Sprite>>> medalChanges;  // (seconds, sprite)
    float lastRise = -1.0f;         // seconds when the bar last moved up
    float endedAt = -1.0f;          // seconds when the buttons were enabled
    bool buttonsEarly = false;      // a button was interactable before the end
};

// Keeps just the digits, so "1,234" and "1.234" both read as 1234 whatever group separator is in
// use. Text without digits gives -1, which cannot be mistaken for a score of 0.
float Number(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits.empty() ? -1.0f : std::stof(digits);
}

class EndgamePopupTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        engine::Runtime::Get().CreateEmptyScene("Test");
        // The level is frozen behind this popup.
        engine::Time::SetTimeScale(0.0f);
    }
    void TearDown() override {
        MenuTest::TearDown();
        // Start-up leaves the default transition behind; the level tests after these load scenes directly.
        OrvandiLib::Transition::Transition::defaultTransitionPrefab = nullptr;
        OrvandiLib::Transition::Transition::overrideTransitionPrefab = nullptr;
    }

    // Lets one frame pass before handing the popup over. A failed spawn gives null, so callers
    // assert on the result before using it.
    EndgamePopup* Make() {
        auto* popup = Spawn<EndgamePopup>(kTemplate);
        if (popup) Frame();
        return popup;
    }

    static bool AnyInteractable(EndgamePopup* p) {
        return std::any_of(p->buttons.begin(), p->buttons.end(), [](auto& b) { return b && b->interactable(); });
    }

    // Starts the animation and runs real-time frames until the buttons are enabled (at most 8 s).
    static BarRun Play(EndgamePopup* p, int score, std::vector<float> scores, int medal) {
        BarRun run;
        p->SetScore(score, scores, medal);
        // Read after SetScore, so that a sprite set at the start of the animation does not count
        // as a medal change.
        std::shared_ptr<engine::Sprite> sprite = p->medalImage->sprite();
        // With nothing to animate, SetScore can finish on the spot; the loop then never runs and
        // the end time is 0. If the 480 frames run out instead, endedAt keeps its -1 and the
        // callers' checks fail.
        if (p->animationEnded()) run.endedAt = 0.0f;
        for (int frame = 1; frame <= 480 && !p->animationEnded(); ++frame) {
            // Looks at the state the previous frame left behind, while the animation is still
            // known to be running. After Frame the buttons may rightly be enabled.
            if (AnyInteractable(p)) run.buttonsEarly = true;
            Frame();
            const float t = static_cast<float>(frame) / 60.0f;
            const float bar = p->barrinhaSlider->value();
            // Must come before maxBar is updated, since the comparison is against the highest
            // value so far. A bar that stands still or falls back does not count as a rise.
            if (bar > run.maxBar) run.lastRise = t;
            run.maxBar = std::max(run.maxBar, bar);
            const float shown = Number(p->scoreText->text());
            // Holds only while the text has passed the bar's maximum but not yet reached the
            // score, which is the stretch where the number counts on alone.
            if (shown > p->barrinhaSlider->maxValue() && shown < static_cast<float>(score)) ++run.numbersPastBar;
            if (p->medalImage->sprite() != sprite) {
                sprite = p->medalImage->sprite();
                run.medalChanges.emplace_back(t, sprite);
            }
            if (p->animationEnded()) run.endedAt = t;
        }
        return run;
    }

    // Accepts the glow itself and the lit state, because the marker may have moved on from one to
    // the other by the time the test looks.
    static bool Glowed(EndgamePopup* p, size_t i) {
        engine::AnimatorStateInfo s = p->diamondAnimators[i]->GetCurrentAnimatorStateInfo(0);
        return s.IsName("Glow") || s.IsName("Lit");
    }
};

TEST_F(EndgamePopupTest, BarFillsSegmentBySegmentOnRealTime) {
    struct Case {
        const char* name;
        int score;
        int medal;
        // Entry k is the sprite for k medals, so the entries shown here start at 1.
        std::vector<int> medalsShown;   // sprite entries, in order
        // Worked out from the wait, the segments and the holds: the first medal at 1 + 0.2 = 1.2
        // s, the second after a hold of 0.2 s and a segment of 0.5 s at 1.9 s, the third after
        // another 0.5 s and 0.8 s at 3.2 s.
        std::vector<float> shownAt;     // seconds after SetScore
        int glowingMarkers;
        bool failedStatus;
        // The bar may overshoot the score by one frame's movement: 100 / 12 = 8.33 in the first
        // segment and 100 / 48 = 2.08 in the third. So 40 may briefly show up to 48.33 and 250 up
        // to 252.08; the extra 0.01 allows for rounding.
        float barBelow;  // the bar never reaches this
    };
    // Thresholds 100, 200, 300: segments of 0.2, 0.5 and 0.8 s after a 1 s wait, each reached one held as long.
    const Case cases[] = {
        // One frame of the first segment (0.2 s for 100) past the score at most.
        {"no medal", 40, 0, {}, {}, 0, true, 40.0f + 100.0f / 12.0f + 0.01f},
        {"two of three", 250, 2, {1, 2}, {1.2f, 1.9f}, 2, false, 250.0f + 100.0f / 48.0f + 0.01f},
        {"all three", 1234, 3, {1, 2, 3}, {1.2f, 1.9f, 3.2f}, 3, false, 300.01f},
        // 99.6 rounds to 100 and earns the medal, but the bar stops at the truncated 99 and shows none.
        {"99.6 against 100", 99, 1, {}, {}, 0, false, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index counts from zero, so 4 is shown as "LEVEL 5".
        GameManager::currentLevel = 4;
        EndgamePopup* p = Make();
        ASSERT_NE(p, nullptr);
        engine::LogCapture log;
        BarRun run = Play(p, c.score, {100.0f, 200.0f, 300.0f}, c.medal);

        EXPECT_EQ(p->levelText->text(), "LEVEL 5");
        EXPECT_EQ(p->statusFailed->activeSelf(), c.failedStatus);
        EXPECT_EQ(p->statusVictory->activeSelf(), !c.failedStatus);
        ASSERT_EQ(run.medalChanges.size(), c.medalsShown.size());
        for (size_t k = 0; k < c.medalsShown.size(); ++k) {
            EXPECT_EQ(run.medalChanges[k].second, p->medalSprites[static_cast<size_t>(c.medalsShown[k])]);
            EXPECT_NEAR(run.medalChanges[k].first, c.shownAt[k], 0.05f) << "medal " << k + 1;
        }
        // Markers light up from the left, one for each threshold the bar itself reached. That is
        // why 99 points with a medal still expects none.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Glowed(p, i), static_cast<int>(i) < c.glowingMarkers) << i;

        EXPECT_FALSE(run.buttonsEarly);
        ASSERT_GT(run.endedAt, 0.0f) << "the animation never ended";
        for (auto& b : p->buttons) EXPECT_TRUE(b->interactable());
        // Any overshoot has to be gone at the end: the bar rests exactly on the score, or on the
        // last threshold if the score is higher.
        EXPECT_FLOAT_EQ(p->barrinhaSlider->value(), std::min(static_cast<float>(c.score), 300.0f));
        EXPECT_EQ(Number(p->scoreText->text()), static_cast<float>(c.score));
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);

        EXPECT_LT(run.maxBar, c.barBelow);
        if (c.medal < 3) {
            // Once the bar stops short of the next threshold the buttons follow at once.
            EXPECT_LE(run.endedAt - run.lastRise, 2.0f / 60.0f + 1e-4f);
        } else {
            // The slider stays full while the number counts on to the score over one more second.
            EXPECT_FLOAT_EQ(run.maxBar, 300.0f);
            // One second is 60 frames; the margin covers the frames at either end, where the text
            // shows exactly 300 or the final score.
            EXPECT_GE(run.numbersPastBar, 55);
            // The third threshold is reached at 3.2 s, held for 0.8 s and followed by one second
            // of counting, 5 s in all.
            EXPECT_NEAR(run.endedAt, 3.2f + 0.8f + 1.0f, 0.05f);
            EXPECT_EQ(p->scoreText->text(), "1" + OrvandiLib::UI::NumberCulture::Current().groupSeparator + "234");
        }
        engine::Destroy(p->gameObject());
        Frame();
    }
}

TEST_F(EndgamePopupTest, MarkersSitAtTheirThresholdsAlongTheBar) {
    EndgamePopup* p = Make();
    ASSERT_NE(p, nullptr);
    // Taken before SetScore moves the markers, because the last one is expected to stay where the
    // prefab put it.
    const float lastX = p->barrinhaDiamonds[2]->anchoredPosition().x;
    p->SetScore(10, {50.0f, 150.0f, 200.0f}, 0);
    const auto* bar = dynamic_cast<const engine::RectTransform*>(p->barrinhaSlider->transform());
    ASSERT_NE(bar, nullptr);
    const float w = bar->rect().width;
    ASSERT_GT(w, 0.0f);
    EXPECT_FLOAT_EQ(p->barrinhaSlider->maxValue(), 200.0f);
    // The last threshold is the full width, so 50 of 200 sits at a quarter of the bar and 150 of
    // 200 at three quarters.
    EXPECT_NEAR(p->barrinhaDiamonds[0]->anchoredPosition().x, 0.25f * w, 1e-3f);
    EXPECT_NEAR(p->barrinhaDiamonds[1]->anchoredPosition().x, 0.75f * w, 1e-3f);
    EXPECT_FLOAT_EQ(p->barrinhaDiamonds[2]->anchoredPosition().x, lastX);
    EXPECT_EQ(p->scoreText->text(), "0");
}

TEST_F(EndgamePopupTest, ASecondResultReplacesTheFirstAnimation) {
    EndgamePopup* p = Make();
    ASSERT_NE(p, nullptr);
    p->SetScore(10, {100.0f}, 0);
    // Half a second, so the first animation is still in its opening wait when the second result
    // arrives.
    Frames(30);
    BarRun run = Play(p, 250, {100.0f, 200.0f, 300.0f}, 2);
    // If the first animation went on beside the second, its own changes would disturb these
    // values. The limit of 255 leaves room for the one-frame overshoot past 250.
    EXPECT_EQ(run.medalChanges.size(), 2u);
    EXPECT_LT(run.maxBar, 255.0f);
    EXPECT_EQ(p->scoreText->text(), "250");
}

TEST_F(EndgamePopupTest, EachButtonClosesThenRunsEveryHandlerOfItsAction) {
    struct Case {
        const char* name;
        const char* button;
        void (EndgamePopup::*click)();
        // A pointer to a member, so one loop can attach handlers to whichever action the case
        // names and compare it with the other actions.
        EndgamePopup::Action EndgamePopup::*action;
        int handlers;
    };
    const Case cases[] = {
        {"next", "Next", &EndgamePopup::NextClicked, &EndgamePopup::OnNext, 2},
        {"home", "Home", &EndgamePopup::HomeClicked, &EndgamePopup::OnHome, 1},
        {"restart", "Restart", &EndgamePopup::RestartClicked, &EndgamePopup::OnRestart, 1},
        {"next without handler", "Next", &EndgamePopup::NextClicked, &EndgamePopup::OnNext, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndgamePopup* p = Make();
        ASSERT_NE(p, nullptr);
        p->OpenPopup();
        std::vector<std::string> happened;
        // Written to the same list as the handlers, so the comparison below also proves that the
        // popup closes before a handler runs.
        p->OnClose.Add([&](PopupWindow*, const PopupWindow::EventArgs&) { happened.push_back("closed"); });
        for (int h = 0; h < c.handlers; ++h) (p->*c.action).Add([&, h] { happened.push_back("handler" + std::to_string(h)); });
        // A handler on another action must not run.
        for (auto other : {&EndgamePopup::OnNext, &EndgamePopup::OnHome, &EndgamePopup::OnRestart}) {
            if (other != c.action) (p->*other).Add([&] { happened.push_back("wrong action"); });
        }
        // The buttons ignore presses until the animation is over, so even this case with a score
        // of 0 has to be played to its end.
        BarRun run = Play(p, 0, {100.0f}, 0);
        ASSERT_GT(run.endedAt, 0.0f);

        // The template's button is wired to the handler under test.
        auto* button = p->gameObject()->transform()->Find("Panel/" + std::string(c.button));
        ASSERT_NE(button, nullptr);
        engine::LogCapture log;
        // Pressing the prefab's own button, rather than calling the popup's method, also tests the
        // wiring stored in the prefab.
        button->gameObject()->GetComponent<engine::Button>()->Press();
        std::vector<std::string> expected{"closed"};
        for (int h = 0; h < c.handlers; ++h) expected.push_back("handler" + std::to_string(h));
        EXPECT_EQ(happened, expected);
        // The popup counts as closed at once, while its object stays in the scene until the close
        // animation has played. The 30 frames below give that half a second.
        EXPECT_FALSE(p->IsOpen());
        Frames(30);
        EXPECT_FALSE(p->InScene()) << "the close animation ends the popup";
        engine::Destroy(p->gameObject());
        Frame();
    }
}

TEST_F(EndgamePopupTest, ButtonsDoNothingWhileTheBarFills) {
    EndgamePopup* p = Make();
    ASSERT_NE(p, nullptr);
    p->OpenPopup();
    int ran = 0;
    p->OnNext.Add([&] { ++ran; });
    p->SetScore(150, {100.0f, 200.0f}, 1);
    // Half a second in, the animation has not ended, so the presses that follow meet buttons that
    // are still disabled.
    Frames(30);
    for (auto& b : p->buttons) b->Press();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(p->IsOpen());
}

TEST_F(EndgamePopupTest, MissingMedalSpritesOrThresholdsAreReportedAndTheButtonsStillEnable) {
    struct Case {
        const char* name;
        // How many sprites are left in the list. Three leaves entries 0 to 2, so the sprite for 3
        // medals is the one missing.
        size_t sprites;
        std::vector<float> scores;
        int score;
        int medal;
        const char* message;
    };
    const Case cases[] = {
        {"one sprite short", 3, {100.0f, 200.0f, 300.0f}, 400, 3, "no medal sprite for 3 medals"},
        {"no thresholds", 4, {}, 75, 0, "no medal thresholds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndgamePopup* p = Make();
        ASSERT_NE(p, nullptr);
        p->medalSprites.resize(c.sprites);
        engine::LogCapture log;
        BarRun run = Play(p, c.score, c.scores, c.medal);
        // Zero is allowed here, since without thresholds the animation may end inside SetScore.
        // Only the -1 of an animation that never ended fails.
        ASSERT_GE(run.endedAt, 0.0f);
        EXPECT_TRUE(log.Contains(c.message));
        // Exactly one line: the problem must be reported, but not again on each frame.
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 1);
        for (auto& b : p->buttons) EXPECT_TRUE(b->interactable());
        EXPECT_EQ(Number(p->scoreText->text()), static_cast<float>(c.score));
        engine::Destroy(p->gameObject());
        Frame();
    }
}

TEST_F(EndgamePopupTest, OpensThroughThePopupManagerWithItsButtonsWired) {
    // Start-up runs at normal speed; the time scale goes back to zero before the popup opens, to
    // match the frozen level it appears over.
    engine::Time::SetTimeScale(1.0f);
    Boot();
    engine::Time::SetTimeScale(0.0f);
    engine::LogCapture log;
    EndgamePopup* opened = nullptr;
    // The window arrives through the callback, possibly some frames later, hence the wait of up to
    // 30 frames below. If another kind of window arrived, the cast would give null and the
    // assertion would fail.
    OrvandiLib::Popup::PopupManager::Instance->OpenPopup({"Popups/Endgame"}, 50, [&](PopupWindow* w) {
        opened = dynamic_cast<EndgamePopup*>(w);
        if (opened) opened->SetScore(120, {100.0f, 200.0f, 300.0f}, 1);
    });
    for (int i = 0; i < 30 && !opened; ++i) Frame();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsOpen());
    auto buttons = opened->gameObject()->GetComponentsInChildren<engine::Button>();
    EXPECT_EQ(buttons.size(), 3u);
    for (auto* b : buttons) {
        EXPECT_FALSE(b->interactable()) << b->gameObject()->path();
        // The prefab names the method to call as text, so a renamed method would break the button
        // without a compile error. Looking the name up in the target's type information catches
        // that.
        ASSERT_EQ(b->onClick.calls.size(), 1u);
        const auto& call = b->onClick.calls[0];
        ASSERT_TRUE(call.target);
        EXPECT_NE(call.target->type()->FindMethod(call.method), nullptr) << call.method;
    }
    // 200 frames are 3.3 s, well beyond what 120 points need: 1 s of waiting, 0.2 s to the first
    // threshold, 0.2 s of hold and a fifth of the 0.5 s segment, about 1.5 s.
    Frames(200);
    EXPECT_TRUE(opened->animationEnded());
    EXPECT_EQ(opened->scoreText->text(), "120");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
