/*
 * Puts bodies inside a bumper area and checks the kick they get from it. A kick shows in three
 * places: the velocity of the body, the animator's trigger and the sound. The bumper then rests
 * for its timeout, so the tests move a body in and out with Enter and Leave and let steps pass in
 * between. They begin with the body outside and a step taken, so that the following Enter is a
 * real entry.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "game/props/Bumper.h"
#include "game/props/PropsFixture.h"

using engine::Vector2;

namespace props_test {
namespace {

class BumperTest : public PropsTest {
protected:
    // A 2 x 1 m bumper at the origin that kicks with 10 and rests for a second, with an animator whose
    // controller never uses its trigger (so a set trigger stays readable).
    Bumper* MakeBumper(float rotation = 0.0f) {
        return Area<Bumper>("Bumper", {0.0f, 0.0f}, {2.0f, 1.0f}, [&](Bumper& b) {
            b.impulseTimeout = 1.0f;
            b.impulseForce = 10.0f;
            b.transform()->SetRotation(engine::Quaternion::AngleZ(rotation));
            std::vector<std::string> errors;
            auto json = nlohmann::json::parse(
                R"({"parameters": [{"name": "Bump", "type": "Trigger"}], "states": [{"name": "Idle"}]})");
            auto controller = engine::AnimatorController::FromJson(json, "Test", errors);
            b.gameObject()->AddComponent<engine::Animator>()->SetController(controller);
        });
    }
    // Puts the body inside the bumper at rest and takes one step.
    static void Enter(engine::Rigidbody2D* body) {
        // The body is placed inside instead of flying in, and its velocity is cleared, so whatever
        // velocity it has after the step comes from the bumper.
        body->transform()->SetPosition({0.0f, 0.0f, 0.0f});
        body->SetVelocity({});
        Steps(1);
    }
    static void Leave(engine::Rigidbody2D* body) {
        // At x = -6 the body is well clear of the bumper, whose unturned edge is at -1. The step
        // lets the physics notice that it left, without which the next Enter would not be a new
        // entry.
        body->transform()->SetPosition({-6.0f, 0.0f, 0.0f});
        body->SetVelocity({});
        Steps(1);
    }
};

struct KickCase {
    float rotation;
    Vector2 velocity;  // of a 2 kg body after one kick of 10
};
void PrintTo(const KickCase& c, std::ostream* os) { *os << "bumper turned " << c.rotation << " degrees"; }

class BumperKick : public BumperTest, public ::testing::WithParamInterface<KickCase> {};

TEST_P(BumperKick, KicksTheCarAlongItsOwnUp) {
    MakeBumper(GetParam().rotation);
    engine::Rigidbody2D* car = Body("Car", "Player", {-6.0f, 0.0f}, {0.5f, 0.5f}, 2.0f);
    Steps(1);

    Enter(car);

    EXPECT_NEAR(car->velocity().x, GetParam().velocity.x, 1e-4f);
    EXPECT_NEAR(car->velocity().y, GetParam().velocity.y, 1e-4f);
    EXPECT_EQ(SfxCount("bumper"), 1);
}

// An impulse changes velocity by force over mass, so 10 on 2 kg gives 5 m/s. Turned by 90 degrees,
// the bumper's up points along -x, hence (-5, 0). At -45 degrees it leans to the right and the 5
// splits into 5 x 0.7071 = 3.5355 on both axes.
INSTANTIATE_TEST_SUITE_P(Turns, BumperKick,
                         ::testing::Values(KickCase{0.0f, {0.0f, 5.0f}}, KickCase{90.0f, {-5.0f, 0.0f}},
                                           KickCase{-45.0f, {3.5355339f, 3.5355339f}}));

TEST_F(BumperTest, BumpsOnceWithinItsTimeoutAndAgainAfterIt) {
    Bumper* bumper = MakeBumper();
    auto* animator = bumper->GetComponent<engine::Animator>();
    engine::Rigidbody2D* car = Body("Car", "Player", {-6.0f, 0.0f}, {0.5f, 0.5f}, 2.0f);
    Steps(1);

    Enter(car);
    EXPECT_NEAR(car->velocity().y, 5.0f, 1e-4f);
    EXPECT_TRUE(animator->GetTrigger("Bump"));
    // The controller does not use the trigger up, so it is cleared by hand; otherwise the check
    // during the rest would see the first bump's trigger.
    animator->ResetTrigger("Bump");

    Leave(car);
    Steps(20);  // half of the timeout has passed
    Enter(car);
    EXPECT_FLOAT_EQ(car->velocity().y, 0.0f) << "still resting";
    EXPECT_FALSE(animator->GetTrigger("Bump"));
    EXPECT_EQ(SfxCount("bumper"), 1);

    Leave(car);
    // These steps alone are shorter than the timeout and pass it only together with the earlier
    // ones. The second bump therefore also shows that the refused entry did not start the rest
    // anew.
    Steps(30);
    Enter(car);
    EXPECT_NEAR(car->velocity().y, 5.0f, 1e-4f) << "rested long enough";
    EXPECT_TRUE(animator->GetTrigger("Bump"));
    EXPECT_EQ(SfxCount("bumper"), 2);
}

TEST_F(BumperTest, OtherBodiesNeitherGetKickedNorStartTheRest) {
    MakeBumper();
    engine::Rigidbody2D* crate = Body("Crate", "Untagged", {-6.0f, 0.0f}, {0.5f, 0.5f}, 2.0f);
    // The car waits 3 m above, out of the bumper's reach, until the crate has been in and out.
    engine::Rigidbody2D* car = Body("Car", "Player", {-6.0f, 3.0f}, {0.5f, 0.5f}, 2.0f);
    Steps(1);

    Enter(crate);
    EXPECT_FLOAT_EQ(crate->velocity().y, 0.0f);
    Leave(crate);
    // The car enters right after the crate, well within a timeout, so its kick proves that the
    // crate did not set the bumper resting.
    Enter(car);
    EXPECT_NEAR(car->velocity().y, 5.0f, 1e-4f);
    EXPECT_EQ(SfxCount("bumper"), 1);
}

TEST_F(BumperTest, WithoutAnAnimatorItStillBumpsAndSaysSoOnce) {
    engine::LogCapture log;
    for (float x : {0.0f, 10.0f}) {
        // Neither bumper has an animator, yet a single line is expected for the two. The force is
        // left at its default, which the velocity check relies on.
        Area<Bumper>("Plain Bumper", {x, 0.0f}, {2.0f, 1.0f}, [](Bumper& b) { b.impulseTimeout = 1.0f; });
    }
    engine::Rigidbody2D* car = Body("Car", "Player", {-6.0f, 0.0f}, {0.5f, 0.5f}, 1.0f);
    Steps(1);

    Enter(car);

    EXPECT_NEAR(car->velocity().y, 10.0f, 1e-4f) << "the default impulse of 10 on 1 kg";
    int lines = 0;
    for (const auto& line : log.Lines()) lines += line.text.find("no Animator") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace props_test
