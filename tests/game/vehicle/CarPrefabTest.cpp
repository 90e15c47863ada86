/*
 * Loads the car prefab from the game's content and drives it through physics frames, checking
 * wiring, handling, flips, crash, nitro and wheel effects. SetUp points the engine at that content
 * before a test spawns anything. A test then gets its car either from Spawn, on a flat Road, or
 * from TestScene, which has ramps. Input is given again before a frame is run, and Jump does this
 * for a whole flight with a pedal policy passed in by the test. What the car reported on the way
 * is read back from the fixture's calls list, the rest from the car's own state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "VehicleFixture.h"
#include "app/RegisterTypes.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneManager.h"
#include "framework/settings/CustomSettingsObject.h"
#include "game/config/BramblixSettings.h"
#include "game/vehicle/Car.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// The car template as the game ships it, on the game's own content and settings.
class CarPrefabTest : public vehicle_test::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        bramblix::RegisterAllTypes();
        engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
        // The default settings are kept for the whole process once looked up. They are forgotten
        // after the content path is set, so the next lookup reads this content and not what an
        // earlier test left behind.
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
        engine::AssetDatabase::ClearCache();
    }
    void TearDown() override {
        // Forgotten again on the way out, so a later test that points at other content does not
        // get these settings.
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
        VehicleTest::TearDown();
    }

    static void Road() {
        engine::GameObject* road = engine::GameObject::Create("Road");
        road->SetTag("Ground");
        road->AddComponent<engine::EdgeCollider2D>()->SetPoints({{-100, 0}, {400, 0}});
    }
    // The angle is in degrees about z. A prefab that fails to load is recorded as a test failure
    // and gives null, so callers that go on to use the car should assert on it first.
    Car* Spawn(Vector3 at, float angle = 0.0f) {
        std::string error;
        auto prefab = engine::AssetDatabase::Load<engine::Prefab>("prefabs/car/Car.prefab.json", &error);
        EXPECT_TRUE(prefab && prefab->root()) << error;
        if (!prefab || !prefab->root()) return nullptr;
        return engine::Instantiate(prefab->root(), at, engine::Quaternion::AngleZ(angle))->GetComponent<Car>();
    }
    // The car test scene: flat ground, a ramp at x = 40, a bigger one at x = 110, hills after.
    Car* TestScene() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("CarTest"));
        Frames(1);
        return engine::FindObjectOfType<Car>();
    }
    // Tilt wrapped to the range -180 to 180, so whole turns drop out: a chassis rotation of 370
    // reads as 10, and a car that has finished one flip reads near 0 again.
    static float Angle(const Car* car) { return engine::Mathf::DeltaAngle(0.0f, car->chassi->rotation()); }

    // Drives with the accelerator until the car is in the air, hands the pedal to the air policy until it
    // lands, then drives on for a second. Frames of 1/60 s, as the game runs.
    void Jump(Car* car, const std::function<float(Car*)>& inAir) {
        for (int i = 0; i < 60 && !car->IsFullGround(); ++i) Frames(1);  // settled where it was put
        bool flew = false;
        // At most 900 frames, 15 seconds, so a car that never takes off or never lands cannot hang
        // the test.
        for (int i = 0; i < 900; ++i) {
            // The 0.1 s threshold keeps a short bounce from counting as a flight, which would hand
            // the pedal to the air policy too early.
            bool airborne = !car->GetGrounded() && car->GetTimeInAir() > 0.1f;
            flew = flew || airborne;
            car->SetInput(airborne ? inAir(car) : 1.0f);
            Frames(1);
            // The car starts on the ground, so being grounded ends the loop only once a flight has
            // been seen.
            if (flew && car->GetGrounded()) break;
        }
        // A failed ASSERT here returns from Jump only; the calling test still runs its own
        // expectations.
        ASSERT_TRUE(flew) << "never left the ground";
        for (int i = 0; i < 60; ++i) {
            car->SetInput(1.0f);
            Frames(1);
        }
    }
    // Levels the car with the pedals: brake turns the nose down, the accelerator lifts it.
    static float Level(Car* car) {
        float a = Angle(car);
        // Within 5 degrees of level the pedal is released, which avoids switching back and forth
        // around zero. A tilt of 12 gives -1, a tilt of -12 gives 1, and 3 gives 0.
        return a > 5.0f ? -1.0f : (a < -5.0f ? 1.0f : 0.0f);
    }
};

TEST_F(CarPrefabTest, TheShippedCarLoadsCompleteAndQuiet) {
    Road();
    engine::LogCapture log;
    Car* car = Spawn({0, 1, 0});
    ASSERT_NE(car, nullptr);
    Frames(2);
    // Any captured log line fails the test, whatever its level, and its text becomes the failure
    // message.
    for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
    EXPECT_TRUE(car->IsValid());
    ASSERT_EQ(car->wheels.size(), 2u);
    ASSERT_NE(car->wheels[0].get(), car->wheels[1].get()) << "each entry its own joint";
    EXPECT_LT(car->wheels[0]->connectedBody()->transform()->localPosition().x, 0.0f) << "the first wheel is the back one";
    EXPECT_EQ(car->carBroken.size(), 4u);
    EXPECT_EQ(car->solverTargets.size(), 8u);
    for (auto& body : car->solverTargets) {
        ASSERT_TRUE(body);
        // While the driver is seated his bodies take no part in the simulation; the roof landing
        // test below checks that they do after he is thrown out.
        EXPECT_FALSE(body->simulated()) << body->gameObject()->path();
        EXPECT_EQ(body->gameObject()->tag(), "Creature");
        EXPECT_EQ(body->gameObject()->layer(), 7);
    }
    EXPECT_TRUE(car->headForwarder);
    EXPECT_EQ(car->gameObject()->tag(), "Player");
    EXPECT_TRUE(car->warmupPart && car->groundBoostPart && car->boostPart && car->fireParticle && car->landingPart);
    EXPECT_FALSE(car->boostPart->gameObject()->activeSelf());
}

TEST_F(CarPrefabTest, HoldingTheAcceleratorDrivesTowardsPlusXOnItsWheels) {
    Road();
    Car* car = Spawn({0, 1, 0});
    Frames(20);
    for (int i = 0; i < 180; ++i) {
        car->SetInput(1.0f);
        Frames(1);
    }
    // 180 frames are 3 seconds, so passing x = 20 from a start at 0 needs an average of nearly 7
    // units per second.
    EXPECT_GT(car->chassi->position().x, 20.0f);
    EXPECT_GT(car->chassi->velocity().x, 14.0f);
    EXPECT_NEAR(Angle(car), 0.0f, 10.0f);
    EXPECT_TRUE(car->IsFullGround());
    EXPECT_FALSE(car->IsRagdollDetached());
}

TEST_F(CarPrefabTest, OffTheRampTheAcceleratorFlipsItBackwardsAndTheBrakeForwards) {
    struct Case {
        const char* what;
        float pedal;
        const char* flip;
    };
    const Case cases[] = {{"accelerator", 1.0f, "OnCarBackflip"}, {"brake", -1.0f, "OnCarFrontflip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one fixture, so the first case's flips would otherwise be counted again
        // in the second.
        calls.clear();
        Car* car = TestScene();
        ASSERT_NE(car, nullptr);
        // Hold the pedal until one flip is counted, then level out for the landing.
        Jump(car, [&](Car* k) { return CallCount(c.flip) == 0 ? c.pedal : Level(k); });
        EXPECT_EQ(CallCount(c.flip), 1);
        // With the check above this means one flip in the expected direction and none in the
        // other.
        EXPECT_EQ(CallCount("OnCarBackflip") + CallCount("OnCarFrontflip"), 1);
        EXPECT_FALSE(car->IsRagdollDetached()) << "landed on its wheels";
        EXPECT_TRUE(car->GetGrounded());
        EXPECT_NEAR(Angle(car), 0.0f, 15.0f);
        EXPECT_GT(car->chassi->velocity().x, 4.0f) << "and drives on";
    }
}

TEST_F(CarPrefabTest, LevelledWithThePedalsTheJumpScoresAirTimeAndNoFlip) {
    Car* car = TestScene();
    ASSERT_NE(car, nullptr);
    Jump(car, Level);
    EXPECT_EQ(CallCount("OnCarBackflip") + CallCount("OnCarFrontflip"), 0);
    float longest = 0.0f;
    for (const auto& call : calls) {
        // Several touchdowns may be recorded, including small ones, so the longest reported time
        // stands for the jump.
        if (call.first == "CarTouchedFloor") longest = std::max(longest, call.second);
    }
    EXPECT_GT(longest, 1.0f) << "more than a second in the air off the ramp";
    EXPECT_FALSE(car->IsRagdollDetached());
}

TEST_F(CarPrefabTest, LandingOnTheRoofThrowsTheDriverOutAndDescapotarSeatsHimAgain) {
    Road();
    Car* car = Spawn({0, 3, 0}, 180.0f);
    // Waits up to 2 seconds and stops at the moment of detachment.
    for (int i = 0; i < 120 && !car->IsRagdollDetached(); ++i) Frames(1);
    ASSERT_TRUE(car->IsRagdollDetached()) << "the helmet hit the road";
    Frames(60);
    EXPECT_TRUE(car->IsFlipped());
    engine::Rigidbody2D* shin = car->solverTargets.back().get();
    // A thrown out body hangs under no parent and is simulated, so it moves independently of the
    // car.
    EXPECT_EQ(shin->transform()->parent(), nullptr);
    EXPECT_TRUE(shin->IsSimulating());

    // Set before the call, because the sprite expected below, carBroken[1], goes with 2 lifes.
    car->lifes = 2;
    car->Descapotar();
    EXPECT_FALSE(car->IsRagdollDetached());
    EXPECT_TRUE(car->IsImmune());
    EXPECT_EQ(car->GetComponent<engine::SpriteRenderer>()->sprite, car->carBroken[1]);
    Frames(90);
    EXPECT_TRUE(car->IsFullGround()) << "back on its wheels";
    EXPECT_NEAR(Angle(car), 0.0f, 10.0f);
    EXPECT_FALSE(car->IsRagdollDetached()) << "the drop back onto the wheels does not throw him out again";
    EXPECT_FALSE(car->IsFlipped());
}

TEST_F(CarPrefabTest, NitroPlaysItsStartThenItsLoopAndTheFlameLingersAtSpeed) {
    Road();
    Car* car = Spawn({0, 1, 0});
    for (int i = 0; i < 120; ++i) {  // up to speed first: the flame lingers only for a fast car
        car->SetInput(1.0f);
        Frames(1);
    }
    ASSERT_GT(car->chassi->velocity().x, car->velocitySlowToDisableBoost);
    auto settings = BramblixSettings::GetDefaultSettings();
    ASSERT_NE(settings, nullptr);
    auto start = settings->sounds.Find("car nitro start")->audioClip;
    auto loop = settings->sounds.Find("car nitro")->audioClip;
    ASSERT_TRUE(start && loop && start->length() > 0.1f);

    car->SetBoosting(true);
    engine::AudioSource* nitro = car->nitroSource.get();
    EXPECT_EQ(nitro->clip(), start);
    EXPECT_FALSE(nitro->loop());
    EXPECT_TRUE(nitro->state().isPlaying());
    Frames(1);
    EXPECT_TRUE(car->boostPart->gameObject()->activeSelf());
    // The cast drops a part of a frame, which the two extra frames below make up for. A clip of
    // 0.51 s gives 30 frames, so with the one already run 33 frames pass before the loop is
    // expected.
    int startFrames = static_cast<int>(start->length() * 60.0f);
    for (int i = 0; i < startFrames + 2; ++i) {
        car->SetInput(1.0f);
        Frames(1);
    }
    EXPECT_EQ(nitro->clip(), loop);
    EXPECT_TRUE(nitro->loop());
    EXPECT_TRUE(nitro->state().isPlaying());

    // Let go at speed: the sound stops, the flame stays while the car is fast and level.
    ASSERT_GE(car->chassi->velocity().x, car->velocitySlowToDisableBoost);
    car->SetBoosting(false);
    // Checked without running a frame: the sound has to stop inside SetBoosting itself.
    EXPECT_FALSE(nitro->state().isPlaying());
    car->SetInput(1.0f);
    Frames(1);
    EXPECT_TRUE(car->boostPart->gameObject()->activeSelf());
    EXPECT_TRUE(car->IsVisualBoosting());
    // Braking brings the speed under the threshold; the limit is 240 frames, 4 seconds.
    for (int i = 0; i < 240 && car->IsVisualBoosting(); ++i) {
        car->SetInput(-1.0f);
        Frames(1);
    }
    EXPECT_LT(car->chassi->velocity().x, car->velocitySlowToDisableBoost);
    // The flame object is checked one frame after IsVisualBoosting turned false, not in the same
    // one.
    Frames(1);
    EXPECT_FALSE(car->boostPart->gameObject()->activeSelf());
}

TEST_F(CarPrefabTest, EndingTheNitroDuringItsStartSoundCancelsTheLoop) {
    Road();
    Car* car = Spawn({0, 1, 0});
    Frames(5);
    car->SetBoosting(true);
    // Three frames are 0.05 s, while the nitro test above requires a start clip longer than 0.1 s,
    // so boosting ends with the start sound still running.
    Frames(3);
    car->SetBoosting(false);
    Frames(120);
    EXPECT_FALSE(car->nitroSource->state().isPlaying());
    EXPECT_FALSE(car->nitroSource->loop());
}

TEST_F(CarPrefabTest, DustFollowsTheWheelsOnTheGroundAndSparksTheWheelie) {
    Road();
    Car* car = Spawn({0, 3, 0});
    Frames(5);
    EXPECT_EQ(car->roda0Part->emission.rateOverDistanceMultiplier, 0.0f) << "in the air";
    EXPECT_EQ(car->roda1Part->emission.rateOverDistanceMultiplier, 0.0f);
    for (int i = 0; i < 60 && !car->IsFullGround(); ++i) Frames(1);
    ASSERT_TRUE(car->IsFullGround());
    EXPECT_TRUE(car->landingPart->isPlaying()) << "the landing puff";
    EXPECT_EQ(car->roda0Part->emission.rateOverDistanceMultiplier, 1.0f);
    EXPECT_EQ(car->roda1Part->emission.rateOverDistanceMultiplier, 1.0f);
    EXPECT_EQ(car->sparksPart->emission.rateOverTime.constant(), 0.0f);

    // Nose up on the back wheel.
    car->chassi->transform()->SetRotation(engine::Quaternion::AngleZ(35.0f));
    // Only the height is chosen and x is kept, so the tilted car stays where it was on the road.
    car->chassi->transform()->SetPosition({car->chassi->position().x, 1.0f, 0.0f});
    Frames(1);
    ASSERT_TRUE(car->IsOnWheelie());
    EXPECT_EQ(car->sparksPart->emission.rateOverTime.constant(), 50.0f);
    // The back wheel still makes dust while the lifted front one makes none, so the two emitters
    // are driven separately.
    EXPECT_EQ(car->roda0Part->emission.rateOverDistanceMultiplier, 1.0f);
    EXPECT_EQ(car->roda1Part->emission.rateOverDistanceMultiplier, 0.0f);
}

}  // namespace
