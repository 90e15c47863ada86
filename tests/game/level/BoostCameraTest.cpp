/*
 * Checks the boost meter, the camera's zoom and shake, the streamed scenery and the ground pads by
 * stepping a level and reading back its state. Step uses frames of 0.125 s, which a float holds
 * exactly, so meter values can be worked out frame by frame. The camera tests use Frames with 1/60
 * s instead, because zoom and shake are specified per sixtieth of a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LevelFixture.h"
#include "engine/core/Time.h"
#include "game/props/GroundBoost.h"

using level_test::LevelOptions;
using level_test::LevelRig;

namespace {

class BoostCameraTest : public level_test::LevelTest {};

TEST_F(BoostCameraTest, AnEmptyMeterFillsInFifteenSecondsAndStopsAtItsCapacity) {
    LevelRig rig = BuildLevel();
    // Filling 3 units in 15 s makes 0.025 per frame: 119 frames give 2.975 and the 120th reaches
    // 3. The 8 frames after that would add 0.2 if the meter were not capped.
    Step(119);  // 14.875 s
    EXPECT_LT(rig.level->boost(), 2.99f);
    Step(1);
    EXPECT_NEAR(rig.level->boost(), 3.0f, 1e-4f);
    Step(8);
    EXPECT_EQ(rig.level->boost(), 3.0f);
    EXPECT_EQ(rig.boostBar->value, 3.0f);
    EXPECT_EQ(rig.boostBar->maxValue, 3.0f);
}

TEST_F(BoostCameraTest, AFullMeterLastsThreeSecondsOfBoostAndThenStopsTheBoost) {
    LevelRig rig = BuildLevel();
    Step(1);
    rig.level->CollectBoost(10.0f);
    EXPECT_EQ(rig.level->boost(), 3.0f) << "a pickup fills up to the capacity, not beyond";
    EXPECT_EQ(SfxCount("collectable"), 1);
    rig.level->BoostDown();
    EXPECT_TRUE(rig.car.car->IsBoosting());
    // Boosting drains 1 unit per second, 0.125 per frame, so 23 frames leave 3 - 2.875 = 0.125.
    // The 24th empties the meter and ends the boost, and refilling begins one frame later.
    Step(23);
    EXPECT_TRUE(rig.car.car->IsBoosting());
    EXPECT_FLOAT_EQ(rig.level->boost(), 0.125f);
    Step(1);
    EXPECT_FALSE(rig.car.car->IsBoosting());
    EXPECT_EQ(rig.level->boost(), 0.0f);
    Step(1);
    EXPECT_FLOAT_EQ(rig.level->boost(), 0.025f) << "refilling again";
}

TEST_F(BoostCameraTest, TheBoostButtonDoesNothingOnAnEmptyMeterAndReleaseAlwaysStops) {
    LevelRig rig = BuildLevel();
    rig.level->BoostDown();
    EXPECT_FALSE(rig.car.car->IsBoosting());
    // Four frames refill 0.1 units; that small amount is already enough for the button to work.
    Step(4);
    rig.level->BoostDown();
    EXPECT_TRUE(rig.car.car->IsBoosting());
    EXPECT_FALSE(rig.level->groundBoosting());
    rig.level->BoostUp();
    EXPECT_FALSE(rig.car.car->IsBoosting());
    EXPECT_EQ(TraceEvents("boost").size(), 2u);
}

TEST_F(BoostCameraTest, TheCameraRestsAtTwentyAndOpensToThirtyWithSpeed) {
    LevelOptions o;
    o.drive = false;
    LevelRig rig = BuildLevel(o);
    Step(10);
    EXPECT_EQ(rig.camera->orthographicSize, 15.0f) << "the intro keeps the authored size";
    rig.level->StartGame();
    Frames(1, 1.0f / 60.0f);
    // The camera goes from 15 towards 20, a gap of 5, so the first frame adds 0.5.
    EXPECT_NEAR(rig.camera->orthographicSize, 15.5f, 1e-4f) << "a tenth of the gap per 1/60 s";
    // Each frame keeps nine tenths of the gap, so after 300 frames practically nothing of it is
    // left.
    Frames(300, 1.0f / 60.0f);
    EXPECT_NEAR(rig.camera->orthographicSize, 20.0f, 1e-3f);
    rig.car.chassis->SetVelocity({40.0f, 0.0f});
    Frames(300, 1.0f / 60.0f);
    EXPECT_NEAR(rig.camera->orthographicSize, 30.0f, 1e-3f);
}

TEST_F(BoostCameraTest, ScreenShakeLosesAFifthPerSixtiethOfRealTimeEvenWhenFrozen) {
    LevelRig rig = BuildLevel();
    Step(1);
    rig.level->ScreenShake(20.0f);
    // With the time scale at zero, game time stands still, so a shake that faded on game time
    // would stay at 20. On real time one frame leaves 20 * 0.8 = 16.
    engine::Time::SetTimeScale(0.0f);
    Frames(1, 1.0f / 60.0f);
    EXPECT_NEAR(rig.level->screenShake(), 16.0f, 1e-4f);
    EXPECT_NEAR(rig.camera->noise.amplitudeGain, 16.0f, 1e-4f);
}

TEST_F(BoostCameraTest, ChunkIndexTruncatesTowardZero) {
    // Dividing by 100 gives 2.5 for 250 and -1.5 for -150, which truncate to 2 and -1. Rounding
    // down would give -1 for -50, whereas here both -50 and 50 belong to chunk 0.
    const std::pair<float, int> cases[] = {{250, 2}, {-50, 0}, {50, 0}, {-150, -1}, {99.9f, 0}, {100, 1}};
    for (auto [x, k] : cases) EXPECT_EQ(GameManager::ChunkIndex(x, 100.0f), k) << x;
}

TEST_F(BoostCameraTest, ChunkIndexOfAFlungOrBrokenCarStaysInTheIntRange) {
    // Far beyond any level, a chunk index saturates so that the chunks either side of it still fit an int.
    const std::pair<float, int> cases[] = {{3e11f, 1000000000}, {-3e11f, -1000000000}, {std::nanf(""), 0},
                                           {std::numeric_limits<float>::infinity(), 1000000000}};
    // 3e11 / 10 is 3e10, far above the largest int, and converting such a float, or a NaN, to int
    // is undefined in C++. The bound of one billion leaves room to add or subtract one.
    for (auto [x, k] : cases) EXPECT_EQ(GameManager::ChunkIndex(x, 10.0f), k) << x;
}

TEST_F(BoostCameraTest, ThreeSceneryChunksStreamAroundTheCar) {
    engine::GameObject* scenery = engine::GameObject::Create("Scenery");
    scenery->transform()->SetPosition({7.0f, 3.0f, 2.0f});
    engine::GameObject::Create("Tree", scenery->transform());
    LevelOptions o;
    LevelRig rig;
    {
        rig = BuildLevel(o);
        rig.level->scenarioObject = scenery;
        rig.level->scenarioLoopSize = 100.0f;
    }
    // A weak handle taken while the template is alive; it turns false once the object is
    // destroyed, which a raw pointer could not show.
    engine::Ref<engine::GameObject> original(scenery);
    // Collects the chunk indices and checks each chunk on the way: alive, active and placed at
    // exactly 100 * k on x with y and z at zero, although the template stood at (7, 3, 2).
    auto keys = [&] {
        std::vector<int> out;
        for (auto& [k, chunk] : rig.level->instancedChunks()) {
            EXPECT_TRUE(chunk);
            if (!chunk) continue;
            EXPECT_TRUE(chunk->activeSelf());
            EXPECT_EQ(chunk->transform()->position(), (engine::Vector3{100.0f * k, 0.0f, 0.0f}));
            out.push_back(k);
        }
        return out;
    };
    // 250 / 100 truncates to chunk 2, so its neighbours 1 and 3 are expected as well. The later
    // positions -50 and 50 both fall into chunk 0, so moving between them must leave the set
    // unchanged.
    rig.car.chassis->transform()->SetPosition({250.0f, 1.0f, 0.0f});
    Step(2);
    EXPECT_FALSE(original) << "only copies of the hidden template remain";
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3}));
    rig.car.chassis->transform()->SetPosition({-50.0f, 1.0f, 0.0f});
    Step(2);
    EXPECT_EQ(keys(), (std::vector<int>{-1, 0, 1}));
    rig.car.chassis->transform()->SetPosition({50.0f, 1.0f, 0.0f});
    Step(1);
    EXPECT_EQ(keys(), (std::vector<int>{-1, 0, 1}));
    // Counts chunks in the whole scene rather than in the level's own list, so a chunk that was
    // dropped from the list but never destroyed would be noticed.
    int live = 0;
    engine::ForEachGameObject([&](engine::GameObject* g) { live += g->name().rfind("Chunk ", 0) == 0 ? 1 : 0; });
    EXPECT_EQ(live, 3);
}

TEST_F(BoostCameraTest, GroundPadsPushWithTheFirstPadEnteredAndScoreWhenThePushEnds) {
    engine::Physics2D::SetGravity({0.0f, -9.81f});
    vehicle_test::GroundBlock("Road", -500, 500, 0.15f);
    LevelOptions o;
    o.kinematicCar = false;
    LevelRig rig = BuildLevel(o);
    // Free-rolling wheels and no nitro thrust: only the pads push the car along.
    rig.car.car->maxForce = 0.0f;
    rig.car.car->boostForce = 0.0f;
    auto pad = [](const char* name, float force) {
        auto* p = engine::GameObject::Create(name)->AddComponent<GroundBoost>();
        p->boostForce = force;
        return p;
    };
    GroundBoost* slow = pad("Slow", 30.0f);
    GroundBoost* fast = pad("Fast", 60.0f);
    rig.level->AccelerateDown();
    Step(8);  // settled on the road
    ASSERT_TRUE(rig.car.car->GetGrounded());
    // Remembered before the first pad is entered. The comparison further down is exact, so even
    // one frame of refilling, 0.025, would fail it.
    const float meter = rig.level->boost();
    rig.level->EnterGroundBoost(slow);
    rig.level->EnterGroundBoost(fast);
    rig.level->EnterGroundBoost(slow);  // already in: the order stays slow, fast
    Step(1);  // a force added in a frame acts in the next frame's physics step
    // Returns the speed gained along x over the given frames. With the engine and nitro forces at
    // zero, the gain is a measure of the pad's push.
    auto gain = [&](int frames) {
        float before = rig.car.chassis->velocity().x;
        Step(frames);
        return rig.car.chassis->velocity().x - before;
    };
    float slowGain = gain(3);
    EXPECT_TRUE(rig.car.car->IsBoosting());
    EXPECT_TRUE(rig.level->groundBoosting());
    rig.level->ExitGroundBoost(slow);
    // This frame still carries the slow pad's last force, so it is left out of the measurement.
    // Then 60 against 30 should give about twice the gain.
    Step(1);
    float fastGain = gain(3);
    EXPECT_GT(slowGain, 0.0f);
    EXPECT_NEAR(fastGain / slowGain, 2.0f, 0.15f) << "after the first pad is left, the second one pushes";
    EXPECT_TRUE(rig.car.car->IsBoosting());
    EXPECT_TRUE(Titles().empty()) << "no score while still pushed";
    EXPECT_EQ(rig.level->boost(), meter) << "a pad's boost neither spends nor refills the meter";

    // The push has lasted 1 + 3 + 1 + 3 = 8 frames of 0.125 s, which is the one second scored
    // below.
    rig.level->ExitGroundBoost(fast);
    Step(1);
    EXPECT_FALSE(rig.car.car->IsBoosting());
    ASSERT_EQ(Titles(), std::vector<std::string>{"Velozzz!"});
    EXPECT_EQ(TraceEvents("score")[0]["points"], "+10") << "one second of push";
}

}  // namespace
