/*
 * Checks what happens to a car that is hit, burnt, righted or badly set up. Each test builds a
 * CarRig, drives time with Steps or Frames, calls the car's methods directly, and reads the result
 * from its bodies, sprites, materials and the calls recorded by the fixture. The thrown-out driver
 * and the flash timer are the states that tie the tests together: Descapotar seats the driver
 * again and starts the timer, and the car is immune while it runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CarRig.h"
#include "VehicleFixture.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/physics/Collision2D.h"
#include "framework/settings/CustomSettingsObject.h"

using engine::Vector2;
using engine::Vector3;
using vehicle_test::CarRig;

namespace {

// Gravity is zero here, so nothing falls while a test steps, and a changed position or velocity
// comes from the car's own methods.
class CarDamageTest : public vehicle_test::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
    }
    // A contact beginning on the driver's head, as the physics step reports it.
    static void HitHead(CarRig& rig, engine::GameObject* other, Vector2 relativeVelocity) {
        // Invoking the forwarder's event runs the car's handler without a real contact, so a test
        // chooses the exact relative velocity and can check the outcome with no step in between.
        engine::Collision2D c;
        c.gameObject = other;
        c.relativeVelocity = relativeVelocity;
        rig.forwarder->CollisionEnterEvent2D.Invoke(c);
    }
    static engine::Color AddColor(engine::SpriteRenderer* r) {
        // The fallback of -1 in each channel is a colour the flash never produces, so a property
        // that was never set cannot pass for the cleared {0, 0, 0, 0}.
        return r->material()->GetColor("_AddColor", engine::Color{-1, -1, -1, -1});
    }
};

TEST_F(CarDamageTest, ACarIsImmuneUntilItsFirstFrame) {
    CarRig rig = CarRig::Build();
    // The timer is still zero here, so this first immunity does not come from flashing and has to
    // end with the first frame.
    EXPECT_EQ(rig.car->flashTime(), 0.0f);
    EXPECT_TRUE(rig.car->IsImmune());
    Frames(1);
    EXPECT_FALSE(rig.car->IsImmune());
    EXPECT_EQ(AddColor(rig.body), (engine::Color{0, 0, 0, 0}));
}

TEST_F(CarDamageTest, WhileImmuneBodyAndWheelsFlashWhiteOnTheirOwnMaterials) {
    CarRig rig = CarRig::Build();
    Steps(1);
    rig.car->flashSpeed = 20.0f;
    rig.car->SetFlashTimeout(1.0f);
    int flashing = 0;
    float brightest = 0.0f;
    while (rig.car->IsImmune()) {
        Steps(1);
        // One second is 50 steps of 0.02 s. The step that brings the timer to zero leaves the loop
        // before it is counted or its colour compared, which gives 49; rounding may move that by
        // one.
        if (rig.car->flashTime() <= 0.0f) break;
        ++flashing;
        // Maps the sine from -1..1 to 0..1, so a sine of 0 gives 0.5. The 20 must match flashSpeed
        // above. One cycle takes about 0.31 s, so the second covers three peaks and brightest has
        // to pass 0.9.
        float k = (std::sin(engine::Time::time() * 20.0f) + 1.0f) * 0.5f;
        engine::Color expected{k, k, k, k};
        ASSERT_EQ(AddColor(rig.body), expected);
        ASSERT_EQ(AddColor(rig.wheelRenderer[0]), expected);
        ASSERT_EQ(AddColor(rig.wheelRenderer[1]), expected);
        brightest = std::max(brightest, k);
    }
    EXPECT_NEAR(flashing, 49, 1) << "about one second of 0.02 s frames";
    EXPECT_GT(brightest, 0.9f);
    Steps(1);
    EXPECT_FALSE(rig.car->IsImmune());
    EXPECT_EQ(AddColor(rig.body), (engine::Color{0, 0, 0, 0}));
    EXPECT_FALSE(rig.sharedMaterial->HasProperty("_AddColor")) << "the shared material is left alone";
}

TEST_F(CarDamageTest, DescapotarRightsTheCarHigherUpAndShowsTheDamage) {
    struct Case {
        int lifes;
        int sprite;  // index into carBroken, -1 for the intact body
    };
    // Two lives left show sprite 1, one life shows sprite 2, and three or more show sprite 0. With
    // no lives the sprite is not touched.
    const Case cases[] = {{2, 1}, {1, 2}, {3, 0}, {5, 0}, {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lifes);
        engine::Runtime::Get().CreateEmptyScene("Descapotar");
        CarRig rig = CarRig::Build();
        auto intact = rig.body->sprite;
        Steps(1);
        // The car starts tilted, moving, spinning and with its driver thrown out, so the zeros and
        // the seated driver checked below can only come from Descapotar.
        rig.chassis->transform()->SetRotation(engine::Quaternion::AngleZ(170));
        rig.chassis->SetVelocity({3, -2});
        rig.chassis->SetAngularVelocity(90);
        rig.wheel[0]->SetAngularVelocity(400);
        rig.wheel[1]->SetAngularVelocity(400);
        Vector3 before = rig.car->transform()->position();
        rig.car->lifes = c.lifes;
        rig.car->DetachRagdoll();
        rig.car->Descapotar();

        EXPECT_NEAR(rig.car->transform()->position().y, before.y + 4.0f, 1e-4f);
        EXPECT_NEAR(rig.car->transform()->position().x, before.x, 1e-4f);
        EXPECT_NEAR(engine::Mathf::DeltaAngle(0, rig.chassis->rotation()), 0.0f, 1e-4f);
        EXPECT_EQ(rig.chassis->velocity(), (Vector2{0, 0}));
        EXPECT_EQ(rig.chassis->angularVelocity(), 0.0f);
        EXPECT_EQ(rig.body->sprite, c.sprite < 0 ? intact : rig.broken[static_cast<size_t>(c.sprite)]);
        EXPECT_FALSE(rig.car->IsRagdollDetached());
        EXPECT_EQ(rig.head->transform()->parent(), rig.torso->transform()) << "seated again";
        // No frame has run since Descapotar, so the timer still holds its full starting value.
        EXPECT_EQ(rig.car->flashTime(), rig.car->timeFlashing);
    }
}

TEST_F(CarDamageTest, DescapotarKeepsTheCarImmuneForTimeFlashingSeconds) {
    CarRig rig = CarRig::Build();
    Steps(1);
    rig.car->Descapotar();
    // The two checks sit one step either side of 2 s, at 1.98 s and 2.02 s, so float rounding in
    // the summed steps cannot decide the result.
    Steps(99);  // 1.98 s
    EXPECT_TRUE(rig.car->IsImmune());
    Steps(2);
    EXPECT_FALSE(rig.car->IsImmune());
}

TEST_F(CarDamageTest, OnlyAHardKnockFromSomethingElseThrowsTheDriverOut) {
    struct Case {
        const char* what;
        bool ownBody;
        Vector2 relativeVelocity;
        bool thrown;
    };
    // The limit is exclusive and works on the size of the velocity, not its direction: 1 upwards
    // is not enough, 1.001 downwards is. The car's own body is left out before speed matters, so
    // even 100 does nothing.
    const Case cases[] = {
        {"the car's own body, however hard", true, {100, 0}, false},
        {"exactly velocityToConcussion", false, {0, 1}, false},
        {"just above it", false, {0, -1.001f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime::Get().CreateEmptyScene("Head");
        engine::GameObject* rock = engine::GameObject::Create("Rock");
        CarRig rig = CarRig::Build();
        Steps(1);
        HitHead(rig, c.ownBody ? rig.car->gameObject() : rock, c.relativeVelocity);
        EXPECT_EQ(rig.car->IsRagdollDetached(), c.thrown);
    }
}

TEST_F(CarDamageTest, ThrowingOutFreesTheLimbsWhereTheyAreAndSeatingPutsThemBack) {
    CarRig rig = CarRig::Build();
    Steps(1);
    Vector3 headWorld = rig.head->transform()->position();
    Vector3 headLocal = rig.head->transform()->localPosition();
    Vector3 torsoLocal = rig.torso->transform()->localPosition();

    rig.car->DetachRagdoll();
    EXPECT_TRUE(rig.car->IsRagdollDetached());
    EXPECT_EQ(rig.head->transform()->parent(), nullptr);
    EXPECT_EQ(rig.arm->transform()->parent(), nullptr);
    EXPECT_NEAR((rig.head->transform()->position() - headWorld).magnitude(), 0.0f, 1e-5f);
    EXPECT_TRUE(rig.head->simulated());
    EXPECT_TRUE(rig.arm->simulated());
    EXPECT_TRUE(rig.torso->simulated());
    EXPECT_EQ(rig.torso->transform()->parent(), rig.car->transform()) << "the root is switched on, not moved";

    // A second throw changes nothing.
    rig.torso->SetSimulated(false);
    rig.car->DetachRagdoll();
    EXPECT_FALSE(rig.torso->simulated());
    rig.torso->SetSimulated(true);

    // Moves head and torso and turns the arm, so the checks below show which parts of the pose
    // seating restores: parents and local positions, but not rotation.
    rig.head->transform()->SetPosition({30, 30, 0});
    rig.torso->transform()->SetLocalPosition({5, 5, 0});
    rig.arm->transform()->SetRotation(engine::Quaternion::AngleZ(-20));
    rig.car->ResetRagdoll();
    EXPECT_FALSE(rig.car->IsRagdollDetached());
    EXPECT_EQ(rig.head->transform()->parent(), rig.torso->transform());
    EXPECT_EQ(rig.arm->transform()->parent(), rig.torso->transform());
    EXPECT_NEAR((rig.head->transform()->localPosition() - headLocal).magnitude(), 0.0f, 1e-5f);
    EXPECT_NEAR((rig.torso->transform()->localPosition() - torsoLocal).magnitude(), 0.0f, 1e-5f);
    EXPECT_FALSE(rig.head->simulated());
    EXPECT_FALSE(rig.arm->simulated());
    EXPECT_FALSE(rig.torso->simulated());
    // DeltaAngle compares around the circle, so an Euler angle read back as 340 still equals -20.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(-20, rig.arm->transform()->eulerAngles().z), 0.0f, 1e-3f)
        << "limb rotations are not restored";

    // Seating a seated driver changes nothing.
    rig.head->transform()->SetLocalPosition({0.3f, 0.3f, 0});
    rig.car->ResetRagdoll();
    EXPECT_NEAR(rig.head->transform()->localPosition().x, 0.3f, 1e-6f);
}

TEST_F(CarDamageTest, FireExplodesOnceAfterItsTimeAndAsksForTheLosePopup) {
    CarRig rig = CarRig::Build();
    rig.car->explodeParticles = std::make_shared<engine::Prefab>(std::make_unique<engine::GameObject>("Boom"));
    rig.car->explosionAfterFireTime = 2.0f;
    Steps(1);
    rig.car->SetOnFire();
    Steps(50);  // 1 s
    // The second call comes at step 50 and must not restart the 2 s: the car is still whole at
    // step 99 and has exploded by step 101, where a restarted clock would wait until step 150.
    rig.car->SetOnFire();  // a second death area while it burns
    Steps(49);
    EXPECT_EQ(CallCount("ScreenShake"), 0);
    Steps(2);  // 2 s after the first call
    ASSERT_EQ(CallCount("ScreenShake"), 1);
    EXPECT_EQ(calls[0].first, "ScreenShake");
    EXPECT_EQ(calls[0].second, 50.0f);
    EXPECT_EQ(calls[1].first, "OpenLosePopup");
    EXPECT_EQ(rig.body->sprite, rig.broken[3]);
    engine::GameObject* boom = engine::GameObject::Find("Boom(Clone)");
    ASSERT_NE(boom, nullptr);
    EXPECT_NEAR((boom->transform()->position() - rig.car->transform()->position()).magnitude(), 0.0f, 0.05f);
    // Runs on to step 201, past the point where a second timer started at step 50 would have gone
    // off.
    Steps(100);
    EXPECT_EQ(CallCount("ScreenShake"), 1) << "one explosion only";
    EXPECT_EQ(CallCount("OpenLosePopup"), 1);
}

TEST_F(CarDamageTest, BadCarsAreReportedAtLoadAndDoNotFailLater) {
    struct Case {
        const char* what;
        int wheels;
        int brokenSprites;
        const char* message;
    };
    const Case cases[] = {
        {"one wheel", 1, 4, "Car on Car: wheels needs at least two wheel joints, it has 1"},
        {"two damaged bodies", 2, 2, "Car on Car: carBroken needs at least four damaged body sprites, it has 2"},
        {"no settings asset", 2, 4, "Car on Car: the settings' sound table has no \"car nitro start\" entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime::Get().CreateEmptyScene("Bad");
        // Runs for each case, so a car with too few wheels or sprites may log the missing settings
        // as well. That is why the count is taken after loading and compared later, not expected
        // to be 1.
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
        engine::LogCapture log;
        CarRig::Options o;
        o.wheels = c.wheels;
        o.brokenSprites = c.brokenSprites;
        CarRig rig = CarRig::Build(o);
        Steps(1);
        EXPECT_TRUE(log.Contains(c.message));
        int errors = log.Count(engine::LogLevel::Error);
        rig.car->SetBoosting(true);
        rig.car->Explode();
        rig.car->Descapotar();
        Steps(30);
        rig.car->SetBoosting(false);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), errors) << "reported once, at load";
        // Only the missing wheel makes a car invalid. With two damaged sprites or no settings it
        // stays valid and has to get through Explode and Descapotar with what it has.
        EXPECT_EQ(rig.car->IsValid(), c.wheels >= 2);
    }
}

}  // namespace
