/*
 * Drives a small level built by the fixture and checks the level controller through its public
 * state, its on-screen texts, the log and the trace. BuildLevel returns a rig with the level, car
 * and text objects, and Step advances the simulation by a fixed 0.125 s, so times in the tests are
 * step counts: 5 steps make 0.625 s. Pedals, pause, time-up, missing references and teardown are
 * covered in turn. Trace events add up over a whole test, so loops that build several levels in
 * one test count across their cases.
 */
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/analytics/AnalyticsManager.h"

using engine::KeyCode;
using level_test::LevelOptions;
using level_test::LevelRig;

namespace {

class GameManagerTest : public level_test::LevelTest {};

// Each row gives the held controls and the input the car must end up with. Accelerating wins over
// braking and right over left, so both pedals give 1 rather than 0. Immunity or a driver thrown
// out forces 0 whatever is held.
TEST_F(GameManagerTest, PedalTable) {
    struct Case {
        const char* name;
        bool accelerate, brake, right, left, immune, driverOut;
        float input;
    };
    const Case cases[] = {
        {"nothing held", false, false, false, false, false, false, 0.0f},
        {"accelerate pedal", true, false, false, false, false, false, 1.0f},
        {"right arrow", false, false, true, false, false, false, 1.0f},
        {"both pedals", true, true, false, false, false, false, 1.0f},
        {"brake alone", false, true, false, false, false, false, -1.0f},
        {"left arrow", false, false, false, true, false, false, -1.0f},
        {"right arrow over left", false, false, true, true, false, false, 1.0f},
        {"immune after a lost life", true, false, true, false, true, false, 0.0f},
        {"driver out of the car", true, false, false, false, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per row keeps the pedals and car state of the previous row out of this one.
        engine::Runtime::Get().CreateEmptyScene("Pedals");
        LevelRig rig = BuildLevel();
        Step(1);
        if (c.accelerate) rig.level->AccelerateDown();
        if (c.brake) rig.level->BreakDown();
        if (c.immune) rig.car.car->SetFlashTimeout(5.0f);
        if (c.driverOut) rig.car.car->DetachRagdoll();
        std::vector<KeyCode> keys;
        if (c.right) keys.push_back(KeyCode::RightArrow);
        if (c.left) keys.push_back(KeyCode::LeftArrow);
        StepWithKeys(keys);
        EXPECT_EQ(rig.car.car->GetInput(), c.input);
    }
}

TEST_F(GameManagerTest, AHeldPedalResumesWhenTheImmunityEnds) {
    LevelRig rig = BuildLevel();
    rig.level->AccelerateDown();
    // 0.3 s is longer than two steps, so the first step still falls inside the immunity. After
    // four steps, 0.5 s, it is over, and the pedal must count again without a second
    // AccelerateDown.
    rig.car.car->SetFlashTimeout(0.3f);
    Step(1);
    EXPECT_EQ(rig.car.car->GetInput(), 0.0f);
    Step(3);  // 0.375 s: the flash time has run out
    EXPECT_FALSE(rig.car.car->IsImmune());
    EXPECT_EQ(rig.car.car->GetInput(), 1.0f);
    rig.level->AccelerateUp();
    Step(1);
    EXPECT_EQ(rig.car.car->GetInput(), 0.0f);
}

TEST_F(GameManagerTest, TheIntroRemembersPedalsAndShowsTheFullTime) {
    LevelOptions o;
    // Leaves the level in its intro, so the test itself decides when StartGame is called.
    o.drive = false;
    LevelRig rig = BuildLevel(o);
    rig.level->AccelerateDown();
    // 24 steps are 3 s, yet the clock must still read the full 100 s, shown as 01:40: intro time
    // is not charged to the player.
    Step(24);
    EXPECT_EQ(rig.level->currentPhase(), GameManager::GamePhase::Intro);
    EXPECT_EQ(rig.car.car->GetInput(), 0.0f);
    EXPECT_EQ(rig.timeText->text(), "01:40");
    EXPECT_FLOAT_EQ(rig.level->boost(), 0.0f) << "the meter fills from the drive on";

    rig.level->StartGame();
    Step(5);  // 0.625 s of driving
    EXPECT_EQ(rig.car.car->GetInput(), 1.0f);
    // 100 - 0.625 leaves 99.375 s, which is cut to 99 whole seconds, hence 01:39.
    EXPECT_EQ(rig.timeText->text(), "01:39");
    EXPECT_FLOAT_EQ(rig.level->GetSecondsRemaining(), 100.0f - 0.625f);
    auto phases = TraceEvents("phase");
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[1]["phase"], "Drive");
}

TEST_F(GameManagerTest, PauseRestoresTheTimeScaleItFoundAndIgnoresEscape) {
    LevelRig rig = BuildLevel();
    Step(1);
    // A scale other than 1 is needed here: with 1, restoring the earlier value could not be told
    // from a plain reset.
    engine::Time::SetTimeScale(0.5f);
    rig.level->PauseClick();
    EXPECT_TRUE(rig.level->paused());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The same capture serves both halves of the test, so the check that nothing was loaded has to
    // come before the second Escape.
    engine::LogCapture log;
    float before = rig.level->gameTime();
    StepWithKeys({KeyCode::Escape});
    EXPECT_FALSE(log.Contains("directly")) << "no restart while paused";
    EXPECT_EQ(rig.level->gameTime(), before);

    rig.level->PauseClick();  // no popup manager in the test: the button resumes
    EXPECT_FALSE(rig.level->paused());
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_EQ(SfxCount("button press"), 2);
    // A step without keys lets Escape go, so that the next step brings a new press instead of one
    // held since the pause.
    StepWithKeys({});
    StepWithKeys({KeyCode::Escape});
    EXPECT_TRUE(log.Contains("loading \"LevelTest\" directly")) << "Escape restarts the active scene";
}

// Running out of time and ending the level are separate steps. At 1.5 s of a 1 s level the
// remaining time is -0.5 s and the text stops at 00:00, but the end is held back until the wheels
// touch the ground.
TEST_F(GameManagerTest, TimeUpWaitsForTheCarToBeBackOnItsWheels) {
    LevelRig rig = BuildLevel();
    rig.level->timeToEnd = 1.0f;
    // The speed also keeps the car from being at rest, which would end the level without any
    // ground.
    rig.car.chassis->SetVelocity({4.0f, 0.0f});  // flying: this scene has no gravity to make it fall
    Step(12);  // 1.5 s, in the air
    EXPECT_LT(rig.level->GetSecondsRemaining(), 0.0f);
    EXPECT_FALSE(rig.level->gameFinished());
    EXPECT_EQ(rig.timeText->text(), "00:00");

    vehicle_test::GroundBlock("Road", -50, 50, 0.1f);
    Step(2);
    ASSERT_TRUE(rig.car.car->GetGrounded());
    EXPECT_TRUE(rig.level->gameFinished());
    // The end condition still holds during these steps, so a level that asked again each frame
    // would leave more than one event.
    Step(4);
    auto ends = TraceEvents("level_end");
    ASSERT_EQ(ends.size(), 1u) << "asked once";
    EXPECT_EQ(ends[0]["medals"], 0);
}

// Hung by its belly on a ledge, a car may never have a wheel on the ground again; once it has come to rest it
// is in no stunt, and the time-up does not wait for it.
TEST_F(GameManagerTest, TimeUpEndsTheLevelForACarAtRestOffItsWheels) {
    LevelRig rig = BuildLevel();
    rig.level->timeToEnd = 1.0f;
    Step(9);  // 1.125 s: the clock has run out, the car has not moved
    ASSERT_FALSE(rig.car.car->GetGrounded());
    ASSERT_TRUE(rig.car.car->IsAtRest());
    Step(1);
    EXPECT_TRUE(rig.level->gameFinished());
    EXPECT_EQ(TraceEvents("level_end").size(), 1u);
}

TEST_F(GameManagerTest, AMissingReferenceOrMedalListStopsTheLevelWithAMessage) {
    struct Case {
        const char* field;
        LevelOptions options;
        const char* message;
    };
    // Applies one change to the default options, so each case lacks exactly one thing and its
    // message can have no other cause.
    auto with = [](auto change) {
        LevelOptions o;
        change(o);
        return o;
    };
    const Case cases[] = {
        {"car", with([](LevelOptions& o) { o.withCar = false; }), "GameManager on Level: car is not set"},
        {"hud", with([](LevelOptions& o) { o.withHud = false; }), "GameManager on Level: hud is not set"},
        {"virtualCamera", with([](LevelOptions& o) { o.withCamera = false; }),
         "GameManager on Level: virtualCamera is not set"},
        {"scores", with([](LevelOptions& o) { o.scores.clear(); }), "GameManager on Level: scores is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        engine::Runtime::Get().CreateEmptyScene("Broken");
        // Must exist before BuildLevel, because the messages are logged while the level is being
        // built.
        engine::LogCapture log;
        LevelRig rig = BuildLevel(c.options);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_TRUE(log.Contains("the level does not start"));
        EXPECT_FALSE(rig.level->IsValid());
        Step(4);
        EXPECT_EQ(rig.level->currentPhase(), GameManager::GamePhase::Intro) << "StartGame had no effect";
        EXPECT_EQ(rig.level->gameTime(), 0.0f) << "the frame step never runs";
        EXPECT_EQ(rig.scoreText->text(), "");
    }
    EXPECT_TRUE(TraceEvents("phase").empty());
}

// Unlike a missing car, hud or camera, a missing popup is logged as an error but leaves the level
// valid.
TEST_F(GameManagerTest, ALevelWithoutALevelCompletePopupIsReportedAtStartAndStillRuns) {
    for (const char* address : {"", "Popups/Endgame"}) {
        SCOPED_TRACE(address);
        engine::Runtime::Get().CreateEmptyScene("Popupless");
        engine::LogCapture log;
        LevelOptions o;
        o.endgamePopup = address;
        LevelRig rig = BuildLevel(o);
        const bool missing = *address == '\0';
        EXPECT_EQ(log.Contains("GameManager on Level: endgamePopup is not set; the level complete popup cannot open"),
                  missing);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), missing ? 1 : 0);
        EXPECT_TRUE(rig.level->IsValid());
    }
}

TEST_F(GameManagerTest, TheStartEventNamesWorldAndLevel) {
    std::string data = (std::filesystem::temp_directory_path() / "bramblix-level-analytics").string();
    // Set before the analytics manager is created, so that it starts out with a folder of this
    // test's own.
    engine::Application::SetPersistentDataPath(data);
    engine::GameObject::Create("Analytics")->AddComponent<OrvandiLib::Analytics::AnalyticsManager>();
    // The two numbers go into the event name as they are, without adding one: 1 and 12 give W1L12.
    GameManager::currentWorld = 1;
    GameManager::currentLevel = 12;
    BuildLevel();
    Step(1);
    auto events = TraceEvents("analytics");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "W1L12_Start");
    EXPECT_EQ(SfxCount("warm up engine"), 1);
    // The runtime goes first, and only then the folder its data path points to.
    engine::Runtime::Get().Reset();
    std::filesystem::remove_all(data);
}

TEST_F(GameManagerTest, LeavingTheLevelUnfreezesTime) {
    LevelRig rig = BuildLevel();
    Step(1);
    // The pause leaves the scale at 0. It is global and would outlive the level, so the level has
    // to put it back when it is destroyed while paused.
    rig.level->PauseClick();
    engine::Destroy(rig.level->gameObject());
    Step(1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
