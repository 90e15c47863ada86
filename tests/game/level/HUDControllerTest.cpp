/*
 * Checks what the heads-up display shows for given values: time text, speed needle, medals, and
 * the score and life bars. The fixture builds a level, hangs the missing widgets under its display
 * and fills the display's references, after which most tests call an update method and read the
 * widgets straight away. The bars work differently: a call only sets a target, and the shown value
 * moves towards it frame by frame, so that test has to run frames.
 */
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

using level_test::LevelRig;

namespace {

class HUDControllerTest : public level_test::LevelTest {
protected:
    // A display on its own, with a level of the default length so the time text has its upper bound.
    void SetUp() override {
        LevelTest::SetUp();
        level = BuildLevel();
        hud = level.hud;
        auto image = [&](const char* name) {
            engine::GameObject* go = engine::GameObject::Create(name, hud->transform());
            go->AddComponent<engine::RectTransform>();
            return go->AddComponent<engine::Image>();
        };
        engine::GameObject* dial = engine::GameObject::Create("Speedometer", hud->transform());
        dial->AddComponent<engine::RectTransform>();
        // The dial is turned on purpose. A needle set by local rotation would come out 30 degrees
        // off, and the speed test would notice.
        dial->transform()->SetLocalRotation(engine::Quaternion::AngleZ(30.0f));
        engine::GameObject* needle = engine::GameObject::Create("Needle", dial->transform());
        needle->AddComponent<engine::RectTransform>();
        hud->speedNeedle = needle->AddComponent<engine::Image>();
        hud->speedText = MakeText("Speed", hud->transform());
        hud->currentMedal = image("Medal");
        hud->nextMedal = image("NextMedal");
        hud->nextMedalScoreText = MakeText("NextScore", hud->transform());
        engine::GameObject* bar = engine::GameObject::Create("ScoreBar", hud->transform());
        bar->AddComponent<engine::RectTransform>();
        hud->nextScoreBar = bar->AddComponent<OrvandiLib::UI::ProgressBar>();
        engine::GameObject* life = engine::GameObject::Create("LifeBar", hud->transform());
        life->AddComponent<engine::RectTransform>();
        hud->lifeBar = life->AddComponent<OrvandiLib::UI::ProgressBar>();
    }

    LevelRig level;
    HUDController* hud = nullptr;
};

TEST_F(HUDControllerTest, TimeLeftShowsMinutesAndWholeSecondsWithinTheLevelTime) {
    // Seconds are cut, so 59.4 shows 00:59, but a value within a hair of the next second counts as
    // that second: 59.9996 shows 01:00. Below zero the text stays at 00:00, and 250 is held to the
    // level's 100 s, 01:40.
    const std::pair<float, const char*> cases[] = {
        {100.0f, "01:40"}, {59.4f, "00:59"}, {59.9996f, "01:00"}, {0.5f, "00:00"},
        {-3.0f, "00:00"},  {250.0f, "01:40"}, {61.0f, "01:01"},
    };
    for (auto [t, text] : cases) {
        hud->UpdateTimeRemainingText(t);
        EXPECT_EQ(level.timeText->text(), text) << t;
    }
}

TEST_F(HUDControllerTest, SpeedTurnsTheNeedleAndShowsTruncatedKilometresPerHour) {
    struct Case {
        float speed;
        float angle;
        const char* text;
    };
    // The needle starts at 90 degrees and turns back 1.8 per unit of speed: 10 gives 90 - 18 = 72.
    // It stops at -90, which 150 would overshoot. The text is three times the speed, cut to a
    // whole number and not limited: 10.33 gives 30.99 and shows 30, while 150 shows 450.
    const Case cases[] = {
        {10.0f, 72.0f, "30<size=30>km/h"},
        {0.0f, 90.0f, "0<size=30>km/h"},
        {10.33f, 71.406f, "30<size=30>km/h"},
        {50.0f, 0.0f, "150<size=30>km/h"},
        {150.0f, -90.0f, "450<size=30>km/h"},
    };
    for (const Case& c : cases) {
        hud->UpdateSpeed(c.speed);
        EXPECT_EQ(hud->speedText->text(), c.text) << c.speed;
        // DeltaAngle gives a signed angle, so a needle reported at 270 degrees compares as -90.
        float z = engine::Mathf::DeltaAngle(0.0f, hud->speedNeedle->transform()->eulerAngles().z);
        EXPECT_NEAR(z, c.angle, 1e-2f) << "world rotation, whatever the dial's own turn; speed " << c.speed;
    }
    // Hides the needle's parent, the whole dial, and not just the needle.
    hud->DisableSpeedMeter();
    EXPECT_FALSE(hud->speedNeedle->transform()->parent()->gameObject()->activeSelf());
}

TEST_F(HUDControllerTest, TheScoreBarShowsTheReachedAndNextMedal) {
    Step(1);
    const auto& m = hud->medals;  // none, bronze, silver, gold
    // The arguments are the score, the goal and the number of medals reached. That number indexes
    // the sprites: 1 shows m[1] as reached and m[2] as next.
    hud->UpdateScoreBar(150.0f, 200.0f, 1);
    EXPECT_EQ(hud->currentMedal->sprite(), m[1]);
    EXPECT_EQ(hud->nextMedal->sprite(), m[2]);
    EXPECT_EQ(hud->nextMedalScoreText->text(), "200");
    EXPECT_EQ(hud->targetScore(), 150.0f);
    hud->UpdateScoreBar(450.0f, 300.0f, 3);
    EXPECT_EQ(hud->currentMedal->sprite(), m[3]);
    EXPECT_EQ(hud->nextMedal->sprite(), m[3]) << "all reached: the top medal";
    EXPECT_TRUE(hud->nextMedal->gameObject()->activeSelf());
    EXPECT_EQ(hud->nextMedalScoreText->text(), "300");
    EXPECT_EQ(hud->targetScore(), 300.0f) << "capped at the goal";
    // A goal with a fraction keeps it, written with the current culture's decimal separator, so
    // the expected text is built from that instead of a fixed point.
    hud->UpdateScoreBar(10.0f, 2.5f, 0);
    EXPECT_EQ(hud->nextMedalScoreText->text(), "2" + OrvandiLib::UI::NumberCulture::Current().decimalSeparator + "5");
}

TEST_F(HUDControllerTest, TooFewMedalSpritesAreReportedOnceAndShowEmpty) {
    Step(1);
    // Leaves sprites 0 and 1, so index 3 is out of range. The second identical call shows that the
    // error is not logged on every update.
    hud->medals.resize(2);
    engine::LogCapture log;
    hud->UpdateScoreBar(350.0f, 300.0f, 3);
    hud->UpdateScoreBar(350.0f, 300.0f, 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("HUDController on Level/HUD: medals has no sprite for 3 medals"));
    EXPECT_EQ(hud->currentMedal->sprite(), nullptr);
}

TEST_F(HUDControllerTest, BarsCloseATenthOfTheGapPerSixtiethAndFreezeWithTime) {
    // Replaces the level from SetUp. Both level and hud are assigned again because the old ones
    // belong to the scene just left.
    engine::Runtime::Get().CreateEmptyScene("Bars");
    level = BuildLevel();
    hud = level.hud;
    engine::GameObject* bar = engine::GameObject::Create("ScoreBar", hud->transform());
    bar->AddComponent<engine::RectTransform>();
    hud->nextScoreBar = bar->AddComponent<OrvandiLib::UI::ProgressBar>();
    engine::GameObject* lifeGo = engine::GameObject::Create("LifeBar", hud->transform());
    lifeGo->AddComponent<engine::RectTransform>();
    hud->lifeBar = lifeGo->AddComponent<OrvandiLib::UI::ProgressBar>();
    level.level->RegisterScore(150.0f, "x");
    hud->SetTargetLife(2);
    EXPECT_EQ(hud->targetLife(), 50.0f);
    Frames(1, 1.0f / 60.0f);
    // Life starts at 100 with a target of 50: a tenth of the gap is 5, which leaves 95 after one
    // frame.
    EXPECT_NEAR(hud->currentLife(), 95.0f, 1e-3f);
    EXPECT_NEAR(hud->lifeBar->value, 95.0f, 1e-3f);
    float first = hud->currentScore();  // 0 or 15, as the display ran before or after the level this frame
    Frames(1, 1.0f / 60.0f);
    // The check starts from whichever value the first frame gave: 0 leads to 15, and 15 leads to
    // 28.5.
    EXPECT_NEAR(hud->currentScore(), first + (150.0f - first) / 10.0f, 1e-3f);
    EXPECT_NEAR(hud->nextScoreBar->value, hud->currentScore(), 1e-3f);
    // A score of 150 has passed the 100 mark, so the bar now runs to 200.
    EXPECT_EQ(hud->nextScoreBar->maxValue, 200.0f) << "the goal is the next threshold";
    const float score = hud->currentScore();
    const float lifeShown = hud->currentLife();
    // With time stopped the bars must not move at all, so the values are compared exactly.
    engine::Time::SetTimeScale(0.0f);
    Frames(10, 1.0f / 60.0f);
    EXPECT_EQ(hud->currentScore(), score);
    EXPECT_EQ(hud->currentLife(), lifeShown);
}

}  // namespace
