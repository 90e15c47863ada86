/*
 * Checks the ghost car at two levels. The first tests call GhostCar::PoseAt on small hand-made
 * replays, to pin down timing, blending and angles without a level. The fixture's tests then load
 * Level1 with a best run on disk and step whole frames, comparing the ghost with the level's drive
 * clock, the real car, the pause and the setting. A best run has to be written before the level
 * loads, and the ghost is looked up only after a frame has run.
 */
#include "game/replay/GhostCar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/SafeFile.h"
#include "engine/ui/Image.h"
#include "framework/popup/PopupManager.h"
#include "game/level/GameManager.h"
#include "game/menus/SettingsPopup.h"
#include "game/replay/ContentFingerprint.h"
#include "game/replay/LevelReplay.h"
#include "game/vehicle/Car.h"
#include "tests/game/menus/MenuFixture.h"

// The best run's ghost car: where it is drawn, that it is only a picture, when it is there and the setting.
namespace {

using engine::KeyCode;
using engine::Vector2;

// One frame of simulated time; the tests step by this fixed value, so their results don't depend
// on the speed of the machine.
constexpr float kStep = 1.0f / 60.0f;

// Angles are in radians. The wheels default to none, which is enough for tests that look at the
// chassis alone.
Replay::Pose P(float x, float y, float angle, std::vector<Replay::BodyPose> wheels = {}) {
    Replay::Pose p;
    p.chassis = {x, y, angle};
    p.wheels = std::move(wheels);
    return p;
}

TEST(GhostCarPose, SamplesAreShownAtTheirTimesAndMixedBetween) {
    Replay run;
    run.poses = {P(0, 0, 0), P(2, 1, 0.5f), P(3, -1, 0.3f)};
    struct Case {
        float t;
        bool shown;
        float x, y, angle;
    };
    // Samples lie 0.2 s apart, so the three poses cover 0 to 0.4 s, both ends included. At t =
    // 0.05 the blend is a quarter of the way from (0, 0, 0) to (2, 1, 0.5), giving (0.5, 0.25,
    // 0.125). At 0.3 it is halfway between the second and third pose. Just outside the range, at
    // -0.01 and 0.41, nothing is shown.
    const Case cases[] = {
        {0.0f, true, 0, 0, 0},         {0.2f, true, 2, 1, 0.5f},     {0.4f, true, 3, -1, 0.3f},
        {0.1f, true, 1, 0.5f, 0.25f},  {0.05f, true, 0.5f, 0.25f, 0.125f}, {0.3f, true, 2.5f, 0, 0.4f},
        {0.41f, false, 0, 0, 0},       {-0.01f, false, 0, 0, 0},     {30.0f, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Replay::Pose out;
        ASSERT_EQ(GhostCar::PoseAt(run, c.t, 0.35f, &out), c.shown);
        // When PoseAt returns false only its result counts; the pose is not looked at.
        if (!c.shown) continue;
        EXPECT_NEAR(out.chassis.x, c.x, 1e-4f);
        EXPECT_NEAR(out.chassis.y, c.y, 1e-4f);
        EXPECT_NEAR(out.chassis.angle, c.angle, 1e-4f);
    }
}

TEST(GhostCarPose, TurnsTakeTheShortWayAndWheelsRollTheDistanceDriven) {
    // A kept run stores angles wrapped: the chassis crosses from +3 to -3 rad (0.28 rad the short way), and a
    // wheel of radius 0.35 m rolls 2 m ahead (5.71 rad clockwise, stored as +0.57).
    const float r = 0.35f;
    const float rolled = -2.0f / r;
    Replay flip;
    flip.poses = {P(0, 0, 3.0f), P(0, 0, -3.0f)};
    Replay::Pose mid;
    ASSERT_TRUE(GhostCar::PoseAt(flip, 0.1f, r, &mid));
    // Halfway along the short way from +3 to -3 is half a turn, while a plain average would give
    // 0. Half a turn may come out as +pi or -pi, so the sign is dropped before comparing.
    EXPECT_NEAR(std::fabs(std::remainder(mid.chassis.angle, 2.0f * 3.14159265f)), 3.14159265f, 2e-3f);

    // Ahead is where the chassis faces: the same move with the car turned round is reversing.
    for (const float facing : {0.0f, 3.14159265f}) {
        SCOPED_TRACE(facing);
        // Facing pi, the move towards +x is backwards, so the wheel turns the other way: +5.71 rad
        // instead of -5.71.
        const float turn = facing == 0.0f ? rolled : -rolled;
        Replay roll;
        // Wrapped into -pi to pi as a kept run has it, so the full roll can't be read from the
        // angle alone and must be worked out from the distance.
        const float stored = std::remainder(turn, 2.0f * 3.14159265f);
        roll.poses = {P(0, 0, facing, {{0, 0, 0}}), P(2, 0, facing, {{2, 0, stored}})};
        ASSERT_TRUE(GhostCar::PoseAt(roll, 0.1f, r, &mid));
        ASSERT_EQ(mid.wheels.size(), 1u);
        EXPECT_NEAR(mid.wheels[0].x, 1.0f, 1e-4f);
        // Halfway is 2.86 rad in the rolling direction. Blending the stored angles directly would
        // give only about 0.28 rad, and with the wrong sign.
        EXPECT_NEAR(mid.wheels[0].angle, turn / 2.0f, 1e-3f);
    }
}

class GhostCarTest : public menus_test::MenuTest {
protected:
    // Replay state is static, so it is cleared before Boot and again in TearDown; otherwise a best
    // run from one test could put a ghost into the next.
    void SetUp() override {
        MenuTest::SetUp();
        LevelReplay::ResetForTests();
        Boot();
    }
    void TearDown() override {
        LevelReplay::ResetForTests();
        // Drive leaves keys held down in the input driver, which would carry over into the next
        // test.
        engine::Input::Driver::Reset();
        MenuTest::TearDown();
    }

    // Returns null when the scene does not load. The 100 s on the clock are far more than the
    // longest run here, 900 frames or 15 s, so time does not run out in the middle of a
    // comparison.
    static GameManager* Load(const std::string& scene) {
        if (!engine::SceneManager::LoadSceneNow(scene)) return nullptr;
        GameManager* level = GameManager::Instance.get();
        if (level) level->timeToEnd = 100.0f;
        return level;
    }
    // Null both when there is no level and when the level has no ghost, so tests that need the
    // difference check the level first.
    static GhostCar* Ghost() {
        GameManager* level = GameManager::Instance.get();
        return level ? level->replay().ghost() : nullptr;
    }
    // Gas from the start, a boost now and then: the same keys every time it is called.
    static void Drive(int frame) {
        // BeginFrame opens the input frame and so comes before the keys are set. Boost is held for
        // frames 121 to 179 of every 180, and depends on the frame number alone, which is what
        // makes two runs comparable.
        engine::Input::Driver::BeginFrame(kStep);
        engine::Input::Driver::SetKey(KeyCode::RightArrow, true);
        engine::Input::Driver::SetKey(KeyCode::Space, frame % 180 > 120);
        engine::Runtime::Get().RunFrame(kStep);
    }
    // A kept best run of Level1 on this content whose chassis moves evenly: x = 5 + 10 t, y = 2 + t, angle 0.5 t.
    static std::shared_ptr<Replay> EvenRun(int samples) {
        // The fingerprint is taken from the content the test runs on, so the run is accepted as a
        // best run. Sample k stands for t = 0.2 k: k = 5 is t = 1 s, with the chassis at (15, 3)
        // turned by 0.5 rad. Since the motion is linear, blending between samples should also land
        // on the formula, and tests can compare at any frame.
        auto run = std::make_shared<Replay>();
        run->scene = "Level1";
        run->fingerprint = ContentFingerprint::Of(engine::Application::contentPath(), "Level1");
        run->score = 1;
        run->AddStep(kStep);
        for (int k = 0; k < samples; ++k) {
            const float t = k * Replay::kPoseInterval;
            run->poses.push_back(P(5 + 10 * t, 2 + t, 0.5f * t, {{4 + 10 * t, 1.5f, 0}, {6 + 10 * t, 1.5f, 0}}));
        }
        return run;
    }
    // The folder has to exist before the file can be written. A failed ASSERT here leaves only
    // this helper, not the calling test, though the test is still marked as failed.
    static void Keep(const Replay& run) {
        std::filesystem::create_directories(std::filesystem::path(LevelReplay::BestPath(run.scene)).parent_path());
        ASSERT_TRUE(engine::WriteFileAtomically(LevelReplay::BestPath(run.scene), run.Encode()));
        // Read from the file again, not from what the menus already looked up.
        LevelReplay::ResetForTests();
    }
    static Vector2 At(const engine::GameObject* go) {
        const engine::Vector3 p = go->transform()->position();
        return {p.x, p.y};
    }
};

// Follows the ghost for 15 s of frames, through the wait before the drive, a pause of 60 frames
// and the end of its 3 s of poses.
TEST_F(GhostCarTest, TheGhostDrivesTheKeptPosesOnTheLevelsClockOfDriveAndGoesWhenTheyRunOut) {
    constexpr int kSamples = 16;  // 3 s of drive
    Keep(*EvenRun(kSamples));
    GameManager* level = Load("Level1");
    ASSERT_NE(level, nullptr);
    Frame();  // the level starts
    GhostCar* ghost = Ghost();
    ASSERT_NE(ghost, nullptr);
    int shownInDrive = 0;
    bool pausedSeen = false;
    float pausedAt = -1.0f;
    Vector2 pausedPos;
    for (int f = 0; f < 900; ++f) {
        engine::Input::Driver::BeginFrame(kStep);
        engine::Input::Driver::SetKey(KeyCode::RightArrow, true);
        engine::Input::Driver::SetKey(KeyCode::P, f == 200 || f == 260);  // pause for a second, then resume
        engine::Runtime::Get().RunFrame(kStep);
        // The same object has to stay for the whole level: when the poses run out the ghost is
        // hidden, not destroyed.
        ASSERT_EQ(Ghost(), ghost);
        const bool drive = level->currentPhase() == GameManager::GamePhase::Drive;
        // Outside the Drive phase the expected time is 0, so the ghost must stand on its first
        // sample, at (5, 2).
        const float t = drive ? level->drivenTime() : 0.0f;
        // Sixteen samples have fifteen gaps between them: 15 * 0.2 s = 3 s, with the last sample
        // itself still shown.
        const bool within = t <= (kSamples - 1) * Replay::kPoseInterval;
        ASSERT_EQ(ghost->shown(), within) << "frame " << f << ", " << t << " s of drive";
        ASSERT_EQ(ghost->chassis()->activeInHierarchy(), within);
        if (!within) continue;
        const Vector2 at = At(ghost->chassis());
        EXPECT_NEAR(at.x, 5 + 10 * t, 0.02f) << "frame " << f;
        EXPECT_NEAR(at.y, 2 + t, 0.02f) << "frame " << f;
        // Converts degrees to radians. At 3 s the angle is 1.5 rad, about 86 degrees, so it never
        // reaches a wrap that would upset the comparison.
        EXPECT_NEAR(ghost->chassis()->transform()->eulerAngles().z * 0.017453292f, 0.5f * t, 2e-3f);
        shownInDrive += drive ? 1 : 0;
        if (level->paused()) {
            if (!pausedSeen) pausedAt = t, pausedPos = at;
            pausedSeen = true;
            EXPECT_EQ(t, pausedAt) << "the ghost's clock stands still under the pause";
            EXPECT_EQ(at.x, pausedPos.x);
        }
    }
    EXPECT_TRUE(pausedSeen);
    // Three seconds are about 180 frames; the bound of 150 makes sure the checks above really ran
    // during the drive and not just while waiting.
    EXPECT_GT(shownInDrive, 150) << "the ghost drove its three seconds";
    EXPECT_FALSE(ghost->shown()) << "the poses ran out";
}

TEST_F(GhostCarTest, ARunBesideItsOwnGhostEndsExactlyAsWithoutAndTheGhostRidesOnTheCar) {
    // The run without a ghost, kept as the best...
    const auto random = engine::Random::GetState();
    // Random state and the left-over physics time are both saved before the first load. Without
    // restoring them the second run could draw other numbers or take its physics steps in other
    // frames, and the exact comparison at the end would fail for reasons unrelated to the ghost.
    const double remainder = engine::Runtime::Get().fixedAccumulator();
    GameManager* level = Load("Level1");
    ASSERT_NE(level, nullptr);
    Drive(0);
    EXPECT_EQ(Ghost(), nullptr);
    for (int f = 1; f < 600; ++f) Drive(f);
    const size_t bodiesWithout = engine::PhysicsWorld::Get().bodies().size();
    const Vector2 endWithout = level->car->chassi->position();
    const float scoreWithout = level->manobraScore();
    // Hands the run over as finished without reaching the goal. One is added to the score, so that
    // even a run that scored 0 is handed over as 1.
    level->replay().Finished(static_cast<int>(scoreWithout) + 1, 0);
    ASSERT_TRUE(LevelReplay::LoadBest("Level1"));

    // ...then driven again with the same keys beside its ghost, from the same start.
    engine::Input::Driver::Reset();
    engine::Random::SetState(random);
    engine::Runtime::Get().SetFixedAccumulator(remainder);
    level = Load("Level1");
    ASSERT_NE(level, nullptr);
    Drive(0);
    GhostCar* ghost = Ghost();
    ASSERT_NE(ghost, nullptr);
    // Checked over the whole hierarchy below the ghost: with no body or collider it can't touch
    // the car, and with no audio source it makes no sound of its own.
    EXPECT_TRUE(ghost->GetComponentsInChildren<engine::Rigidbody2D>(true).empty());
    EXPECT_TRUE(ghost->GetComponentsInChildren<engine::Collider2D>(true).empty());
    EXPECT_TRUE(ghost->GetComponentsInChildren<engine::AudioSource>(true).empty());
    ASSERT_EQ(ghost->renderers().size(), 1u + level->car->wheels.size()) << "the chassis and every wheel";
    for (const auto& r : ghost->renderers()) {
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->color.a, GhostCar::kOpacity, 1e-6f);
        EXPECT_LT(r->sortingOrder, level->car->chassi->GetComponent<engine::SpriteRenderer>()->sortingOrder);
        for (const auto& w : level->car->wheelRenderers) {
            if (!w) continue;
            EXPECT_LT(r->sortingOrder, w->sortingOrder) << "drawn behind the player's car";
        }
    }
    float worst = 0.0f;
    int compared = 0;
    for (int f = 1; f < 600; ++f) {
        Drive(f);
        // Before the drive the ghost waits where the drive began, while the car still settles on its wheels.
        if (!ghost->shown() || level->currentPhase() != GameManager::GamePhase::Drive) continue;
        ++compared;
        // The same drive: the ghost is on the car. The car moves in physics steps, which fall between frames,
        // while the ghost glides between its samples: off by at most one physics step of travel, plus the straight
        // line between samples while the car speeds up or lands, and the stored centimetre.
        const Vector2 car = level->car->chassi->position();
        const float speed = level->car->chassi->velocity().magnitude();
        const float off = (At(ghost->chassis()) - car).magnitude();
        // The allowance grows with speed: 0.15 m when standing still, plus the distance covered in
        // one physics step.
        EXPECT_LT(off, 0.15f + speed * engine::Time::fixedDeltaTime()) << "frame " << f;
        worst = std::max(worst, off);
    }
    // Frames with a hidden ghost or outside the drive are skipped above, so this proves that
    // enough of the 599 frames were compared.
    EXPECT_GT(compared, 300);
    EXPECT_EQ(engine::PhysicsWorld::Get().bodies().size(), bodiesWithout) << "the ghost adds no body";
    // Exact equality on purpose: both runs do the same arithmetic, so even the smallest influence
    // of the ghost on the simulation would show up here.
    EXPECT_EQ(level->car->chassi->position().x, endWithout.x);
    EXPECT_EQ(level->car->chassi->position().y, endWithout.y);
    EXPECT_EQ(level->manobraScore(), scoreWithout);
    // Stored in the test report, to show how much of the allowance is really used.
    RecordProperty("worstOffset", std::to_string(worst));
}

TEST_F(GhostCarTest, ThereIsNoGhostWithoutAUsableBestRunOrWhileWatchingOne) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool ghost;
    };
    const Case cases[] = {
        {"no best run", [] {}, false},
        {"a best run", [] { Keep(*EvenRun(10)); }, true},
        {"a best run of other content",
         [] {
             auto run = EvenRun(10);
             // Flipping one bit is enough to make the fingerprint differ, while the rest of the
             // run stays valid.
             run->fingerprint ^= 1;
             Keep(*run);
         },
         false},
        {"watching the best run",
         [] {
             auto run = EvenRun(10);
             Keep(*run);
             // Comes after Keep, because Keep ends by resetting the static replay state.
             LevelReplay::PlayNext(run);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelReplay::ResetForTests();
        // Every case starts without files or remembered runs, so the best run of an earlier case
        // can't decide this one.
        std::filesystem::remove_all(std::filesystem::path(LevelReplay::BestPath("Level1")).parent_path());
        c.arrange();
        ASSERT_NE(Load("Level1"), nullptr);
        Frames(3);
        EXPECT_EQ(Ghost() != nullptr, c.ghost);
        // Also searches the scene, so a ghost that exists without being known to the level is
        // noticed.
        EXPECT_EQ(engine::FindObjectOfType<GhostCar>() != nullptr, c.ghost);
    }
}

TEST_F(GhostCarTest, TheSettingHidesTheGhostAtOnceUnderThePauseAndIsKept) {
    // 400 samples last 79.8 s, so in this test the ghost can't vanish because its poses ran out;
    // only the setting hides it.
    Keep(*EvenRun(400));
    GameManager* level = Load("Level1");
    ASSERT_NE(level, nullptr);
    Frames(5);
    GhostCar* ghost = Ghost();
    ASSERT_NE(ghost, nullptr);
    ASSERT_TRUE(ghost->shown());
    level->PauseClick();
    SettingsPopup* popup = nullptr;
    // The popup takes some frames to appear. The cast gives null until the loaded popup is a
    // SettingsPopup, and the wait ends after 120 frames, or 2 s.
    for (int i = 0; i < 120 && !popup; ++i) {
        popup = dynamic_cast<SettingsPopup*>(OrvandiLib::Popup::PopupManager::Instance->LoadedPopup.get());
        Frame();
    }
    ASSERT_NE(popup, nullptr) << "the pause popup opened";
    ASSERT_TRUE(popup->ghostButton);
    EXPECT_EQ(popup->ghostButton->sprite(), popup->ghostOn);
    // The ghost starts out shown, so three toggles give off, on, off. Ending on off is what the
    // reload below relies on.
    for (const bool shown : {false, true, false}) {
        SCOPED_TRACE(shown);
        popup->ToggleGhosts();
        Frame();
        EXPECT_TRUE(level->paused());
        EXPECT_EQ(ghost->shown(), shown);
        EXPECT_EQ(ghost->chassis()->activeInHierarchy(), shown);
        EXPECT_EQ(popup->ghostButton->sprite(), shown ? popup->ghostOn : popup->ghostOff);
        // The default of -1 tells a setting that was never written from one stored as 0.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(SettingsPopup::kGhostsKey, -1), shown ? 1 : 0);
    }
    // Off is kept: the next level starts with its ghost hidden.
    level = Load("Level1");
    ASSERT_NE(level, nullptr);
    Frames(3);
    // The ghost is still created when the setting is off; it is just not shown.
    ASSERT_NE(Ghost(), nullptr);
    EXPECT_FALSE(Ghost()->shown());
}

}  // namespace
