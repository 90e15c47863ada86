/*
 * Puts a level's car into a chosen situation, attaches an AutoDriver and checks which pedal it
 * holds a few frames later. The car is set up by hand through its chassis, since the driver's
 * decision is what counts here, not how the car got there. Step advances 0.125 s per frame, so
 * waiting times appear as frame counts.
 */
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "game/level/AutoDriver.h"

using level_test::LevelRig;
using Pedal = AutoDriver::Pedal;

namespace {

class AutoDriverTest : public level_test::LevelTest {
protected:
    AutoDriver* Driver(LevelRig& rig) { return rig.level->gameObject()->AddComponent<AutoDriver>(); }
    static void Tilt(LevelRig& rig, float degrees) {
        rig.car.chassis->transform()->SetRotation(engine::Quaternion::AngleZ(degrees));
    }
};

TEST_F(AutoDriverTest, OnTheGroundItAcceleratesUnlessTheNoseRisesTooFar) {
    vehicle_test::GroundBlock("Road", -50, 50, 0.1f);
    LevelRig rig = BuildLevel();
    rig.car.chassis->SetVelocity({8.0f, 0.0f});  // moving, so it is not stuck
    AutoDriver* driver = Driver(rig);
    Step(2);
    EXPECT_EQ(driver->pedal(), Pedal::Accelerate);
    EXPECT_TRUE(rig.level->accelerateHeld());
    EXPECT_EQ(rig.car.car->GetInput(), 1.0f);
    Tilt(rig, 40.0f);  // the back wheel still finds the road; the nose is well up
    Step(2);
    ASSERT_TRUE(rig.car.car->GetGrounded());
    EXPECT_EQ(driver->pedal(), Pedal::None) << "lets go before it tips over backwards";
}

TEST_F(AutoDriverTest, InTheAirItTurnsTheCarBackToLevel) {
    LevelRig rig = BuildLevel();  // no ground below: always in the air
    AutoDriver* driver = Driver(rig);
    ASSERT_GT(driver->turnSign(), 0.0f) << "the pedals' first guess: accelerating turns the nose up";
    // Nose up by 40 degrees calls for the brake and nose down for the accelerator, as accelerating
    // turns the nose up. At level neither is held.
    const std::pair<float, Pedal> cases[] = {{40.0f, Pedal::Brake}, {-40.0f, Pedal::Accelerate}, {0.0f, Pedal::None}};
    for (auto [angle, pedal] : cases) {
        Tilt(rig, angle);
        // Spin left over from the previous case could sway the choice, so only the angle differs
        // between cases.
        rig.car.chassis->SetAngularVelocity(0.0f);
        Step(1);
        EXPECT_EQ(driver->pedal(), pedal) << angle;
    }
}

TEST_F(AutoDriverTest, ItRetriesALostRunAndACarOnItsRoof) {
    for (bool onRoof : {false, true}) {
        SCOPED_TRACE(onRoof ? "on its roof" : "lost run");
        // Each pass starts in a fresh scene, whose name is the one the retry must write to the
        // log.
        engine::Runtime::Get().CreateEmptyScene("Retry");
        vehicle_test::GroundBlock("Road", -50, 50, 0.1f);
        LevelRig rig = BuildLevel();
        Driver(rig);
        Step(1);
        if (onRoof) {
            Tilt(rig, 180.0f);
            vehicle_test::GroundBlock("Below", -50, 50, 1.8f);  // under the roof, so the car counts as grounded
        } else {
            // With a single life left, losing the ragdoll ends the run; the 25 frames give the
            // level 3.125 s to declare it dead.
            rig.car.car->lifes = 1;
            rig.car.car->DetachRagdoll();
            Step(25);
            ASSERT_TRUE(rig.level->dead());
        }
        engine::LogCapture log;
        // Together with the 12 frames below this brackets the retry: not yet after 2.5 s, but done
        // by 4 s.
        Step(20);  // 2.5 s
        EXPECT_FALSE(log.Contains("loading \"Retry\" directly"));
        Step(12);
        EXPECT_TRUE(log.Contains("loading \"Retry\" directly"));
        EXPECT_EQ(TraceEvents("autoplay").size(), onRoof ? 2u : 1u);
    }
}

}  // namespace
