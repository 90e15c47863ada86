/*
 * Checks how the car turns pedal input, ground contact, speed and rotation into motor settings,
 * forces, sounds and reported events. Tests place a CarRig over GroundBlocks, or build a bare
 * chassis without wheels, then set velocities or angles by hand and let Steps or Frames run the
 * car's own updates. Results are read from joints and bodies and from the sounds and calls the
 * fixture records. With gravity off the car hovers, so its wheel rays decide whether it is
 * grounded, and switching a block off or on stands in for a jump or a landing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CarRig.h"
#include "VehicleFixture.h"
#include "engine/math/Quaternion.h"

using engine::Vector2;
using vehicle_test::CarRig;
using vehicle_test::GroundBlock;

namespace {

class CarDrivingTest : public vehicle_test::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        engine::Physics2D::SetGravity({0.0f, 0.0f});  // the car floats where a test puts it
    }
    // Every body of the car moving at the same velocity.
    static void Move(CarRig& rig, Vector2 v) {
        rig.chassis->SetVelocity(v);
        // A rig built with fewer wheels leaves empty slots in this array, hence the null check.
        for (auto* w : rig.wheel) {
            if (w) w->SetVelocity(v);
        }
    }
};

TEST_F(CarDrivingTest, PedalTableSetsEveryWheelMotor) {
    struct Case {
        float carForce;
        float input;
        float vx;
        bool motorOn;
        float speed;
    };
    // With the pedal along the motion, or from standstill, the speed is -input x carForce: 0.5 x
    // 720 gives -360. Against the motion breakForce is added, and these rows imply a value of 1: 1
    // - 720 = -719 and 1 + 720 = 721. In the last row 1 - 1 leaves 0 with the motor on, which
    // holds the wheels, unlike the free rolling of the first row.
    const Case cases[] = {
        {720, 0.0f, 5, false, 0},     // no pedal: the wheels roll freely
        {720, 1.0f, 5, true, -720},   // accelerate: negative speed rolls towards +x
        {720, 1.0f, 0, true, -720},
        {720, 0.5f, 2, true, -360},
        {720, 1.0f, -5, true, -719},  // accelerate while rolling back: breakForce - input x carForce
        {720, -1.0f, 5, true, 721},   // brake while rolling forward: the same expression
        {720, -1.0f, 0, true, 720},   // reverse from standstill
        {720, -1.0f, -5, true, 720},
        {1, 1.0f, -5, true, 0},       // the defaults hold the wheels still
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input << " vx " << c.vx << " carForce " << c.carForce);
        engine::Runtime::Get().CreateEmptyScene("Pedals");
        CarRig rig = CarRig::Build();
        rig.car->carForce = c.carForce;
        rig.car->maxForce = 250.0f;
        Steps(1);
        Move(rig, {c.vx, 0});
        rig.car->SetInput(c.input);
        Steps(1);
        for (auto* j : rig.joint) {
            EXPECT_EQ(j->useMotor(), c.motorOn);
            if (c.motorOn) {
                EXPECT_FLOAT_EQ(j->motor().motorSpeed, c.speed);
                EXPECT_FLOAT_EQ(j->motor().maxMotorTorque, 250.0f);
            }
        }
        EXPECT_EQ(rig.car->GetInput(), c.input);
    }
}

TEST_F(CarDrivingTest, BrakeSoundsOnlyWhenBrakingStartsOnTheGround) {
    GroundBlock("Road", -50, 50, 0.1f);
    CarRig rig = CarRig::Build();
    Steps(2);
    ASSERT_TRUE(rig.car->GetGrounded());
    // Going through 0 first makes each call a new press, since the sound belongs to the change
    // into braking. No step runs in between: SetInput itself picks the sound from the speed at
    // that moment.
    auto press = [&](float vx) {
        rig.chassis->SetVelocity({vx, 0});
        rig.car->SetInput(0.0f);
        rig.car->SetInput(-1.0f);
    };
    press(8.0f);
    EXPECT_EQ(SfxCount("strong break"), 1);
    rig.car->SetInput(-1.0f);  // still braking
    EXPECT_EQ(SfxCount("strong break"), 1);
    press(5.0f);  // not above velocityToHardBreakSFX
    EXPECT_EQ(SfxCount("break"), 1);
    // At standstill or rolling backwards the same pedal means reverse, not braking, so neither
    // count moves.
    press(0.0f);
    press(-3.0f);
    EXPECT_EQ(SfxCount("break"), 1);
    EXPECT_EQ(SfxCount("strong break"), 1);
    press(3.0f);  // released and pressed again
    EXPECT_EQ(SfxCount("break"), 2);

    engine::GameObject::Find("Road")->SetActive(false);
    Steps(1);
    ASSERT_FALSE(rig.car->GetGrounded());
    press(8.0f);
    EXPECT_EQ(SfxCount("strong break"), 1) << "no brake sound in the air";
}

TEST_F(CarDrivingTest, AJumpOfThreeStepsReportsOneLandingOf60Milliseconds) {
    engine::GameObject* road = GroundBlock("Road", -50, 50, 0.1f);
    CarRig rig = CarRig::Build();
    Steps(3);
    // Drops what was recorded while the car settled, so that calls[0] below is the landing.
    calls.clear();
    road->SetActive(false);
    Steps(3);  // the first step still saw the ground; the frames saw none
    road->SetActive(true);
    Steps(1);  // third airborne step, then the frame finds the ground
    // Finding the ground does not report the landing at once. The air time of 3 x 0.02 s is held
    // first, then passed on with CarTouchedFloor within the next ten steps, and only then is it
    // reset to zero.
    EXPECT_NEAR(rig.car->GetTimeInAir(), 0.06f, 1e-5f);
    EXPECT_EQ(CallCount("CarTouchedFloor"), 0);
    Steps(10);
    ASSERT_EQ(CallCount("CarTouchedFloor"), 1);
    EXPECT_NEAR(calls[0].second, 0.06f, 1e-5f);
    EXPECT_EQ(rig.car->GetTimeInAir(), 0.0f);
}

TEST_F(CarDrivingTest, LandingOnOneWheelThumpsOnceAndTheWheelieIsTheBackWheelAlone) {
    // Each block lies under one wheel only, so switching them separately puts the car on the back
    // wheel, on both, or on the front wheel.
    engine::GameObject* back = GroundBlock("Back", -2, -0.5f, 0.1f);
    engine::GameObject* front = GroundBlock("Front", 0.5f, 2, 0.1f);
    back->SetActive(false);
    front->SetActive(false);
    CarRig rig = CarRig::Build();
    Steps(2);
    EXPECT_FALSE(rig.car->GetGrounded());

    back->SetActive(true);
    Steps(1);
    EXPECT_EQ(SfxCount("car falling"), 1);
    EXPECT_TRUE(rig.car->GetGrounded());
    EXPECT_TRUE(rig.car->IsOnWheelie());
    EXPECT_FALSE(rig.car->IsFullGround());

    front->SetActive(true);
    Steps(1);
    // The thump marks the change from no wheel on the ground to one. The second wheel coming down,
    // or the back one lifting while the front still touches, adds none.
    EXPECT_EQ(SfxCount("car falling"), 1);
    EXPECT_TRUE(rig.car->IsFullGround());
    EXPECT_FALSE(rig.car->IsOnWheelie());

    back->SetActive(false);
    Steps(1);
    EXPECT_TRUE(rig.car->GetGrounded());
    EXPECT_FALSE(rig.car->IsOnWheelie()) << "on the front wheel alone";
    EXPECT_EQ(SfxCount("car falling"), 1);
}

TEST_F(CarDrivingTest, GroundIsTheFirstTaggedColliderTheWheelRaysMeet) {
    struct Case {
        const char* what;
        float groundTop;      // wheel centres at 0.6, rays 0.6 long
        const char* between;  // a block just under the wheels: its tag, or none
        int betweenLayer;
        int mask;
        bool grounded;
    };
    // Rays from 0.6 that are 0.6 long end at height 0, so a top at 0.1 is met and one at -0.1 is
    // not. Mask 1 holds only layer 0: a crate on layer 0 stops the ray and its tag decides, while
    // one on layer 4 is passed by and the road behind it counts.
    const Case cases[] = {
        {"ground in reach", 0.1f, nullptr, 0, 1, true},
        {"ground out of reach", -0.1f, nullptr, 0, 1, false},
        {"an untagged block hides the ground", 0.1f, "Untagged", 0, 1, false},
        {"a block outside the mask is looked through", 0.1f, "Untagged", 4, 1, true},
        {"an empty mask sees nothing", 0.1f, nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime::Get().CreateEmptyScene("Ground");
        GroundBlock("Road", -50, 50, c.groundTop);
        if (c.between) {
            engine::GameObject* b = GroundBlock("Crate", -50, 50, 0.15f, c.between);
            b->transform()->SetPosition({0, 0.15f, 0});
            b->transform()->SetLocalScale({1, 0.04f, 1});  // a thin sheet just above the road
            b->SetLayer(c.betweenLayer);
        }
        CarRig rig = CarRig::Build();
        rig.car->ignoreCarMask = c.mask;
        Steps(1);
        EXPECT_EQ(rig.car->GetGrounded(), c.grounded);
        EXPECT_EQ(rig.car->IsFullGround(), c.grounded);
    }
}

TEST_F(CarDrivingTest, DownForceGrowsWithTheRootOfForwardSpeed) {
    struct Case {
        float vx;
        float downForce;
        float impulse;  // over one 0.02 s step
    };
    // The impulse is -downForce x sqrt(vx) x 0.02: for 9 and 2 that is -2 x 3 x 0.02 = -0.12. At
    // standstill or in reverse there is no push, so no root of a negative speed is taken.
    const Case cases[] = {{4, 1, -2 * 0.02f}, {9, 2, -6 * 0.02f}, {-4, 1, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vx);
        engine::Runtime::Get().CreateEmptyScene("DownForce");
        GroundBlock("Road", -50, 50, 0.1f);
        CarRig rig = CarRig::Build();
        rig.car->downForce = c.downForce;
        Steps(2);
        ASSERT_TRUE(rig.car->GetGrounded());
        Move(rig, {c.vx, 0});
        // The joints pass part of the push on to the wheels, so the momentum of chassis and wheels
        // is added up. Forces between them cancel out in the sum.
        auto momentumY = [&] {
            float p = rig.chassis->mass() * rig.chassis->velocity().y;
            for (auto* w : rig.wheel) p += w->mass() * w->velocity().y;
            return p;
        };
        float before = momentumY();
        Steps(1);
        EXPECT_NEAR(momentumY() - before, c.impulse, 1e-4f);
    }
}

// Keeps its own running angle and writes it to the chassis before each frame, so the car sees
// exactly the turn a test asks for. Being kinematic and without wheels, the chassis is not turned
// by forces.
class CarFlipTest : public CarDrivingTest {
protected:
    // A chassis alone that only turns when the test turns it.
    void SetUp() override {
        CarDrivingTest::SetUp();
        CarRig::Options o;
        o.wheels = 0;
        o.kinematic = true;
        rig = CarRig::Build(o);
        Frames(1);
    }
    // Turns the chassis by total degrees in frames of step degrees.
    void Turn(float total, float step) {
        // total and step must have the same sign; otherwise n is negative and the loop turns
        // nothing. 290 in steps of 10 gives 29 frames.
        int n = static_cast<int>(std::lround(total / step));
        for (int i = 0; i < n; ++i) {
            angle += step;
            rig.chassis->transform()->SetRotation(engine::Quaternion::AngleZ(angle));
            Frames(1);
        }
    }
    CarRig rig;
    float angle = 0.0f;
};

// Passing 300 sets the counter to -60, not 0, so the next backflip needs another 360 degrees and
// more. The trace is 290, 310 becoming -60, then 290 with no flip, back to -60, down to -300 with
// no flip, and -301 becoming 60. The limit is exclusive on both sides.
TEST_F(CarFlipTest, CountsPastThreeHundredAndRestartsFromTheOppositeSide) {
    Turn(290, 10);
    EXPECT_NEAR(rig.car->flipCounter(), 290.0f, 1e-3f);
    EXPECT_EQ(CallCount("OnCarBackflip"), 0);
    Turn(20, 20);  // 290 -> 310
    EXPECT_EQ(CallCount("OnCarBackflip"), 1);
    EXPECT_EQ(rig.car->flipCounter(), -60.0f) << "the 10 degrees beyond 300 are dropped";
    Turn(350, 10);
    EXPECT_EQ(CallCount("OnCarBackflip"), 1);
    EXPECT_EQ(CallCount("OnCarFrontflip"), 0);
    Turn(-350, -10);  // back to -60
    Turn(-240, -10);
    EXPECT_EQ(rig.car->flipCounter(), -300.0f);
    EXPECT_EQ(CallCount("OnCarFrontflip"), 0) << "-300 is not below -300";
    Turn(-1, -1);
    EXPECT_EQ(CallCount("OnCarFrontflip"), 1);
    EXPECT_EQ(rig.car->flipCounter(), 60.0f);
    EXPECT_EQ(CallCount("OnCarBackflip"), 1);
}

TEST_F(CarFlipTest, AFrontflipFromRestNeedsMoreThan300DegreesClockwise) {
    Turn(-300, -15);
    EXPECT_EQ(CallCount("OnCarFrontflip"), 0);
    Turn(-15, -15);
    EXPECT_EQ(CallCount("OnCarFrontflip"), 1);
    EXPECT_EQ(rig.car->flipCounter(), 60.0f);
}

TEST_F(CarFlipTest, RightingTheCarAfterALostLifeIsNoFlip) {
    // Lying on its roof after 250 degrees either way; righting it turns the nose on the short way back,
    // which would carry the counter past 300 if it counted.
    for (float turned : {250.0f, -250.0f}) {
        SCOPED_TRACE(turned);
        Turn(turned, turned / 25.0f);
        const float counter = rig.car->flipCounter();
        calls.clear();
        rig.car->Descapotar();
        // Descapotar has set the chassis upright, so the test's own angle must follow; otherwise
        // the next Turn would jump back to the old one. In the first round the short way from 250
        // to upright is 110 degrees, which would have taken the counter to 360.
        angle = 0.0f;
        Frames(3);
        EXPECT_EQ(CallCount("OnCarBackflip") + CallCount("OnCarFrontflip"), 0);
        EXPECT_EQ(rig.car->flipCounter(), counter) << "the righting turn is not counted";
        // Brings the counter back to where the round began, so the second direction starts from
        // zero again.
        Turn(-turned, -turned / 25.0f);  // the same turn back, driven, is counted as ever
        EXPECT_NEAR(rig.car->flipCounter(), counter - turned, 1e-3f);
    }
}

TEST_F(CarFlipTest, FlippedMeansTurnedOverWithTheRoofNearTheGround) {
    struct Case {
        const char* what;
        float angle;
        const char* tag;  // a block 1 m from the chassis along the given direction, or none
        Vector2 side;
        bool flipped;
    };
    // The roof direction at angle a is (-sin a, cos a), which at 120 degrees is (-0.866, -0.5),
    // the side where the slope is placed. Tilt alone is not enough, nor is ground near the roof:
    // both must hold, and the block must be tagged as ground. The 85 and 120 degree rows bracket
    // the tilt limit.
    const Case cases[] = {
        {"upright, ground above the roof", 0, "Ground", {0, 1}, false},
        {"on its roof on the ground", 180, "Ground", {0, -1}, true},
        {"at 120 degrees with nothing above", 120, nullptr, {0, 0}, false},
        {"at 120 degrees against a slope", 120, "Ground", {-0.866f, -0.5f}, true},
        {"at 85 degrees against a wall", 85, "Ground", {-1, 0}, false},
        {"on its roof on a crate", 180, "Untagged", {0, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime::Get().CreateEmptyScene("Flipped");
        CarRig::Options o;
        o.wheels = 0;
        o.kinematic = true;
        o.at = {0, 10};
        rig = CarRig::Build(o);
        rig.chassis->transform()->SetRotation(engine::Quaternion::AngleZ(c.angle));
        if (c.tag) {
            engine::GameObject* b = GroundBlock("Block", -0.5f, 0.5f, 0.5f, c.tag);
            b->transform()->SetPosition({c.side.x * 1.5f, 10 + c.side.y * 1.5f, 0});
        }
        Steps(5);  // in the air all along: no wheels find ground
        ASSERT_GT(rig.car->GetTimeInAir(), 0.05f);
        // The order matters: the air time is above 0.05 just before this call and zero just after
        // it, with no step between, so asking IsFlipped is what clears it for a flipped car.
        EXPECT_EQ(rig.car->IsFlipped(), c.flipped);
        EXPECT_EQ(rig.car->GetTimeInAir() == 0.0f, c.flipped) << "a flipped car earns no air time";
    }
}

TEST_F(CarDrivingTest, EnginePitchFollowsHorizontalSpeed) {
    struct Case {
        float vx;
        float pitch;
    };
    // Forwards the first 25 add 0.8 to the idle 0.5 and the next 25 only 0.3, with no further rise
    // at 80. Backwards each 25 adds just 0.15, so the sign of the speed matters as well as its
    // size.
    const Case cases[] = {{0, 0.5f}, {25, 1.3f}, {50, 1.6f}, {80, 1.6f}, {-25, 0.65f}, {-50, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vx);
        engine::Runtime::Get().CreateEmptyScene("Pitch");
        CarRig::Options o;
        o.wheels = 0;
        o.kinematic = true;
        CarRig rig = CarRig::Build(o);
        rig.chassis->SetVelocity({c.vx, 0});
        Frames(1);
        EXPECT_NEAR(rig.car->GetComponent<engine::AudioSource>()->pitch(), c.pitch, 1e-5f);
    }
}

TEST_F(CarDrivingTest, NitroPushesAlongTheChassisAndDampsItsSpin) {
    CarRig::Options o;
    o.wheels = 0;
    CarRig rig = CarRig::Build(o);
    rig.car->boostForce = 40.0f;
    // Turned so that a push along the chassis shows up in y alone; a push along world x would fail
    // the check on x.
    rig.chassis->transform()->SetRotation(engine::Quaternion::AngleZ(90));  // nose up
    Steps(1);
    rig.chassis->SetAngularVelocity(100.0f);
    rig.car->SetBoosting(true);
    EXPECT_TRUE(rig.car->IsBoosting());
    Steps(1);
    // 40 N along the chassis (now +y) on 4 kg for 0.02 s.
    EXPECT_NEAR(rig.chassis->velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rig.chassis->velocity().y, 0.2f, 1e-4f);
    EXPECT_LT(rig.chassis->angularVelocity(), 100.0f);
    rig.car->SetBoosting(false);
    // Read after the nitro is switched off, so the next step must leave this speed as it is. With
    // no gravity and no wheels nothing else changes it.
    Vector2 v = rig.chassis->velocity();
    Steps(1);
    EXPECT_NEAR(rig.chassis->velocity().y, v.y, 1e-5f) << "no push once the nitro is off";
}

}  // namespace
