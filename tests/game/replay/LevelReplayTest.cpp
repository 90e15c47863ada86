/*
 * Records level runs, plays them back through the same frame loop and requires the same ending.
 * Runs come from the autoplay driver with uneven frame times, or from scripted keys and taps, and
 * are tried on each catalog level that can be replayed. Play queues a replay, loads its scene and
 * takes every frame length from the replay, and Now reads score, medals and car position for
 * ExpectSame. The last tests cover which run is kept as the best and what happens when it can't be
 * written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/SafeFile.h"
#include "game/config/BramblixSettings.h"
#include "game/level/GameManager.h"
#include "game/replay/LevelReplay.h"
#include "game/vehicle/Car.h"
#include "tests/game/menus/MenuFixture.h"
#include "tests/support/CatalogLevels.h"

#include <fstream>

#include <nlohmann/json.hpp>

// Level runs recorded in-process and driven again from their replay: same score, medals and car position.
namespace {

using engine::KeyCode;

// Steps as a window gives them: mostly 1/60 s, with late and early frames.
float UnevenStep(int frame) {
    // The order looks irregular but is the same every time. Since 5 and 7 share no factor, each
    // block of seven frames uses all seven steps once, and frame / 7 shifts the start of the next
    // block. Frames 0, 1 and 2 take entries 0, 5 and 3, and frame 7 takes entry 1.
    static const float steps[] = {1.0f / 60.0f, 0.0181f, 1.0f / 60.0f, 0.0152f, 1.0f / 30.0f, 1.0f / 60.0f, 0.0219f};
    return steps[(frame * 5 + frame / 7) % 7];
}

const std::string kContent = std::string(BRAMBLIX_SOURCE_DIR) + "/content";

// The defaults stand for a missing level or car, so reading an outcome never needs a null check by
// the caller.
struct Outcome {
    int score = 0;
    int medals = 0;
    engine::Vector2 car;
};

class LevelReplayTest : public menus_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        LevelReplay::ResetForTests();
        Boot();
    }
    void TearDown() override {
        // Switched off here as well as in the test, because a failed ASSERT leaves the test body
        // before its own call.
        engine::Application::SetAutoplay(false);
        LevelReplay::ResetForTests();
        engine::Input::Driver::Reset();
        MenuTest::TearDown();
    }

    // Loads the level, with its clock set to `seconds` when that is above 0 (the same when recording and when
    // playing).
    static GameManager* Load(const std::string& scene, float seconds) {
        // Must be given the same seconds for recording and playback, since a different clock would
        // end the run at another moment. With 0 the level keeps its own time.
        if (!engine::SceneManager::LoadSceneNow(scene)) return nullptr;
        GameManager* level = GameManager::Instance.get();
        if (level && seconds > 0.0f) level->timeToEnd = seconds;
        return level;
    }

    static Outcome Now() {
        GameManager* level = GameManager::Instance.get();
        Outcome o;
        if (!level) return o;
        // Cuts off the fraction, so 149.9 counts as 149, to compare with the whole-number score
        // stored in a replay.
        o.score = static_cast<int>(std::trunc(level->manobraScore()));
        o.medals = level->medalCount();
        if (level->car && level->car->chassi) o.car = level->car->chassi->position();
        return o;
    }

    // Plays a replay of `scene` to its end, stepping frames as the runner does.
    static Outcome Play(const std::shared_ptr<const Replay>& replay, float seconds) {
        // Queued before the load, because the level that is loaded next is the one to play it.
        LevelReplay::PlayNext(replay);
        EXPECT_NE(Load(replay->scene, seconds), nullptr);
        // The ten extra frames are a limit for a playback that never reports its end: a run of
        // 2400 frames gives up after 2410 and fails the check below instead of hanging.
        for (uint64_t i = 0; i < replay->frameCount() + 10 && !LevelReplay::PlaybackDone(); ++i) {
            float dt = 0.0f;
            // The frame length comes from the replay, not from a clock, so the physics steps fall
            // in the same frames as when recording.
            EXPECT_TRUE(LevelReplay::NextStep(&dt));
            engine::Input::Driver::BeginFrame(dt);
            engine::Runtime::Get().RunFrame(dt);
        }
        EXPECT_TRUE(LevelReplay::Playing());
        EXPECT_TRUE(LevelReplay::PlaybackDone());
        return Now();
    }
};

// Score and medals must match exactly; the car's position may differ by 0.0001 on each axis.
void ExpectSame(const Outcome& replayed, const Outcome& recorded) {
    EXPECT_EQ(replayed.score, recorded.score);
    EXPECT_EQ(replayed.medals, recorded.medals);
    EXPECT_NEAR(replayed.car.x, recorded.car.x, 1e-4f);
    EXPECT_NEAR(replayed.car.y, recorded.car.y, 1e-4f);
}

// One case a level of the catalog.
class EveryLevel : public LevelReplayTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Decides about skipping before the base fixture boots anything. The flag is needed because
    // googletest still calls TearDown after a skip in SetUp, and the base TearDown must not run
    // without its SetUp.
    void SetUp() override {
        skipped_ = !testsupport::ReplaysLevel(kContent, GetParam());
        if (skipped_) GTEST_SKIP() << testsupport::kReplaySkipped;
        LevelReplayTest::SetUp();
    }
    void TearDown() override {
        if (!skipped_) LevelReplayTest::TearDown();
    }

private:
    bool skipped_ = false;
};

// With an empty catalog EveryLevel would have no cases and check nothing, so this plain test
// demands at least one level and a scene file for each.
TEST(LevelReplayCatalog, HasLevelsThatAllExist) {
    const auto levels = testsupport::CatalogLevels(kContent);
    ASSERT_FALSE(levels.empty());
    for (const auto& scene : levels) {
        EXPECT_TRUE(std::filesystem::exists(std::string(BRAMBLIX_SOURCE_DIR) + "/content/scenes/" + scene + ".scene.json"))
            << scene;
    }
}

TEST_P(EveryLevel, AnAutoplayRunWithUnevenStepsIsKeptAndReplaysToTheSameEnd) {
    constexpr float kSeconds = 0.0f;  // each level's own clock
    const std::string& scene = GetParam();
    engine::Application::SetAutoplay(true);
    ASSERT_NE(Load(scene, kSeconds), nullptr);
    Outcome recorded;
    // A finished run is recognised by a new pointer in lastRun, so a run left from earlier is not
    // mistaken for this one.
    const std::shared_ptr<const Replay> before = LevelReplay::lastRun();
    // The limit of 9000 frames is about 178 s at the average step of 0.0198 s; a level not
    // completed by then fails below.
    for (int f = 0; f < 9000 && LevelReplay::lastRun() == before; ++f) {
        const float dt = UnevenStep(f);
        engine::Input::Driver::BeginFrame(dt);
        engine::Runtime::Get().RunFrame(dt);
    }
    // Read straight after the frame that finished the run, before another frame could move the car
    // on.
    recorded = Now();
    engine::Application::SetAutoplay(false);
    std::shared_ptr<const Replay> run = LevelReplay::lastRun();
    ASSERT_TRUE(run && run != before) << "the level was completed and recorded; left "
                                      << (GameManager::Instance ? GameManager::Instance->GetSecondsRemaining() : -1.0f)
                                      << " s, recording " << (GameManager::Instance && GameManager::Instance->replay().recording())
                                      << " finished " << (GameManager::Instance && GameManager::Instance->gameFinished());
    EXPECT_EQ(run->scene, scene);
    EXPECT_EQ(run->score, recorded.score);
    EXPECT_GT(run->steps.size(), 1u) << "the uneven steps are in the replay";
    EXPECT_FALSE(run->poses.empty());

    // Kept as the best run in the data folder, and played from there.
    const std::string path = LevelReplay::BestPath(scene);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    auto bytes = engine::ReadWholeFile(path);
    ASSERT_TRUE(bytes);
    auto fromFile = std::make_shared<Replay>();
    std::string error;
    // Decoded from the bytes on disk and not taken from lastRun, so the playback below also covers
    // writing and reading the file.
    ASSERT_TRUE(Replay::Decode(*bytes, fromFile.get(), &error)) << error;
    EXPECT_EQ(LevelReplay::Refusal(*fromFile), "");
    ExpectSame(Play(fromFile, kSeconds), recorded);
}

TEST_P(EveryLevel, AScriptedRunWithFlipsALostLifePauseBoostAndTapsReplaysExactly) {
    const std::string& scene = GetParam();
    // Gas to the first jumps, then the brake: held (frontflips until the car lands on its roof), or, where
    // that does not throw the driver out, only in the air with gas on the ground; from a later or an earlier
    // jump, until one of them costs a life on this level's course.
    GameManager* level = nullptr;
    bool lostLife = false;
    constexpr int kBrakeFrom[] = {1135, 1135, 600, 600, 1600, 1600};
    // Tries the six ways in turn and stops after the first that costs a life. The level of that
    // last try is the one whose recording is used afterwards.
    for (int strategy = 0; strategy < 6 && !lostLife; ++strategy) {
        level = Load(scene, 100.0f);
        ASSERT_NE(level, nullptr);
        const int from = kBrakeFrom[strategy];
        auto keys = [level, strategy, from](int f) {
            std::vector<std::pair<KeyCode, bool>> k;
            // Even strategies hold the brake from the given frame on; odd ones brake only while
            // the car is off the ground. With strategy 1 at frame 1200, a car on the ground gets
            // gas and one in the air gets the brake.
            const bool brake =
                f >= from && (strategy % 2 == 0 || (level->car && !level->car->GetGrounded()));
            // Exactly one of the two pedals is down in each frame, so braking always releases the
            // gas.
            k.push_back({KeyCode::RightArrow, !brake});
            k.push_back({KeyCode::LeftArrow, brake});
            // P goes down for one frame at 300 to pause and again at 420 to resume, a pause of 2
            // s. Boost is then held from frame 500 to 559.
            if (f == 300 || f == 420) k.push_back({KeyCode::P, true});
            if (f == 301 || f == 421) k.push_back({KeyCode::P, false});
            if (f == 500) k.push_back({KeyCode::Space, true});
            if (f == 560) k.push_back({KeyCode::Space, false});
            return k;
        };
        const int lifes = level->car ? level->car->lifes : 0;
        for (int f = 0; f < 2400; ++f) {
            engine::Input::Driver::BeginFrame(1.0f / 60.0f);
            for (auto [key, down] : keys(f)) engine::Input::Driver::SetKey(key, down);
            // Taps now and then, in the middle of the screen away from the pedals and not while paused: one
            // ends the first tutorial's freeze.
            engine::Input::Driver::SetMousePosition({320.0f, 250.0f});
            // Taps fall on frames 50, 147, 244, 535 and so on; 341 and 438 are left out because of
            // the pause.
            engine::Input::Driver::SetMouseButton(0, f % 97 == 50 && (f < 290 || f > 450));
            engine::Runtime::Get().RunFrame(1.0f / 60.0f);
            // The key script and the checks below hold this pointer, and a restart would also
            // begin a new recording.
            ASSERT_EQ(GameManager::Instance.get(), level) << "the level is not restarted";
            // Only noted, without leaving the loop, so that every try is the full 2400 frames
            // long.
            if (level->car && level->car->lifes < lifes) lostLife = true;
        }
        engine::Input::Driver::Reset();
    }
    const Outcome recorded = Now();
    // Copied out of the level, because Play loads the scene again and the recorder goes with the
    // old level. The run was never finished, so it is taken from the recorder and not from
    // lastRun.
    auto run = std::make_shared<Replay>(level->replay().recorded());
    bool paused = false, boosted = false, pedals = false;
    for (const auto& e : run->events) {
        paused = paused || e.input == Replay::Input::Pause;
        boosted = boosted || e.input == Replay::Input::BoostDown;
        pedals = pedals || e.input == Replay::Input::PedalBack;
    }
    EXPECT_TRUE(paused && boosted && pedals) << "the run has pauses, boost and both pedals";
    EXPECT_TRUE(lostLife) << "the run lost a life";
    // Each RunFrame counts as one frame, those under the pause included: 2400 frames are 40 s.
    EXPECT_EQ(run->frameCount(), 2400u);
    ExpectSame(Play(run, 100.0f), recorded);
}

// Scene names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Catalog, EveryLevel, ::testing::ValuesIn(testsupport::CatalogLevels(kContent)),
                         [](const ::testing::TestParamInfo<std::string>& level) { return level.param; });

TEST_F(LevelReplayTest, TheBestRunIsReplacedOnlyByABetterScore) {
    const std::string scene = "Level1";
    // Runs a single frame, so there is something recorded, and then reports a made-up score;
    // nothing has to be driven to compare scores.
    auto finishWith = [&](int score) {
        GameManager* level = Load(scene, 100.0f);
        ASSERT_NE(level, nullptr);
        engine::Runtime::Get().RunFrame(1.0f / 60.0f);
        auto& replay = level->replay();
        replay.Finished(score, 1);
    };
    // Reads the file each time rather than the remembered run. A missing or unreadable file gives
    // -1, which none of the scores used here can match.
    auto kept = [&] {
        auto bytes = engine::ReadWholeFile(LevelReplay::BestPath(scene));
        Replay r;
        if (!bytes || !Replay::Decode(*bytes, &r, nullptr)) return -1;
        return static_cast<int>(r.score);
    };
    finishWith(300);
    EXPECT_EQ(kept(), 300);
    finishWith(200);
    EXPECT_EQ(kept(), 300) << "a worse run leaves the best";
    finishWith(300);
    EXPECT_EQ(kept(), 300);
    finishWith(450);
    EXPECT_EQ(kept(), 450);
    EXPECT_EQ(LevelReplay::LoadBest(scene)->score, 450);
}

TEST_F(LevelReplayTest, AnUnwritableDataFolderKeepsTheBestRunInMemory) {
    // The replays folder is a file, so nothing can be written under it.
    {
        // A plain file in place of the folder makes every write below it fail, whatever rights the
        // user running the tests has.
        std::filesystem::path blocker = std::filesystem::path(LevelReplay::BestPath("Level1")).parent_path();
        std::filesystem::remove_all(blocker);
        ASSERT_TRUE(engine::WriteFileAtomically(blocker.string(), "x"));
    }
    GameManager* level = Load("Level1", 100.0f);
    ASSERT_NE(level, nullptr);
    engine::Runtime::Get().RunFrame(1.0f / 60.0f);
    level->replay().Finished(120, 1);
    auto best = LevelReplay::LoadBest("Level1");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->score, 120);
    // Shows that nothing reached the disk, so the run returned by LoadBest above can only have
    // come from memory.
    EXPECT_FALSE(std::filesystem::exists(LevelReplay::BestPath("Level1")));
}

}  // namespace
