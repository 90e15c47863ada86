/*
 * Drops a car with two colliders into a deadly pool and checks what the pool sets off. The effects
 * are counted per collider: a request for fire, a sound, and a splash and bubbles where those are
 * enabled. The pool's settings vary from test to test while the fall stays the same, so a
 * difference in the outcome comes from the settings or from the tag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "game/props/DeathArea.h"
#include "game/props/PropsFixture.h"

using engine::Vector2;

namespace props_test {
namespace {

class DeathAreaTest : public PropsTest {
protected:
    // A 6 x 2 m pool at the origin.
    static DeathArea* Pool(const std::string& sfx, bool splash, bool bubbles) {
        return Area<DeathArea>("Water", {0.0f, 0.0f}, {6.0f, 2.0f}, [&](DeathArea& d) {
            d.sfxOnFall = sfx;
            // Without the splash option the field stays unset, which the pool accepts as having no
            // effect to show.
            if (splash) d.particleFXonFall = EffectTemplate("Splash");
            d.enableBubbles = bubbles;
        });
    }
    // A car of one body with two colliders (its wheels) 1.6 m apart, falling into the pool.
    static engine::GameObject* FallingCar(const std::string& tag = "Player") {
        engine::GameObject* car = engine::GameObject::Create("Car");
        car->SetTag(tag);
        car->transform()->SetPosition({0.0f, 4.0f, 0.0f});
        auto* body = car->AddComponent<engine::Rigidbody2D>();
        for (float x : {-0.8f, 0.8f}) {
            // The wheels carry colliders but no body of their own, so both belong to the one body
            // on the car and fall together. They get the car's tag as well, since they are the
            // objects that touch the pool.
            engine::GameObject* wheel = engine::GameObject::Create("Wheel", car->transform());
            wheel->SetTag(tag);
            wheel->transform()->SetLocalPosition({x, 0.0f, 0.0f});
            wheel->AddComponent<engine::BoxCollider2D>()->SetSize({0.4f, 0.4f});
        }
        body->SetVelocity({0.0f, -5.0f});
        return car;
    }
};

TEST_F(DeathAreaTest, EveryColliderOfTheCarThatFallsInSplashesAndAsksForTheFire) {
    Pool("splash", true, true);
    FallingCar();

    Steps(40);

    // The car burns once however often it is asked; the splash is per collider.
    EXPECT_EQ(ReportCount("SetCarOnFire"), 2);
    EXPECT_EQ(SfxCount("splash"), 2);
    EXPECT_EQ(ReportCount("EnableBubbles"), 2);
    // The pool's top edge is at y = 1 and a wheel reaches 0.2 below its centre, so a wheel first
    // touches the water with its centre at 1.2. The tolerance of 0.15 on the height allows for the
    // distance fallen within a step.
    auto splashes = Named("Splash(Clone)");
    ASSERT_EQ(splashes.size(), 2u);
    std::vector<float> xs;
    for (auto* s : splashes) xs.push_back(s->transform()->position().x);
    // The order in which the two wheels are handled is not fixed, so the positions are sorted
    // before they are compared with left and right.
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], -0.8f, 1e-4f);
    EXPECT_NEAR(xs[1], 0.8f, 1e-4f);
    // Where each collider was when it came in: at the pool's top edge, not where the car ends up.
    for (auto* s : splashes) EXPECT_NEAR(s->transform()->position().y, 1.2f, 0.15f);
}

TEST_F(DeathAreaTest, WithoutEffectOrBubblesOnlyTheFireAndTheSoundRemain) {
    engine::LogCapture log;
    Pool("car falling", false, false);
    FallingCar();

    Steps(40);

    EXPECT_EQ(ReportCount("SetCarOnFire"), 2);
    EXPECT_EQ(SfxCount("car falling"), 2);
    EXPECT_EQ(ReportCount("EnableBubbles"), 0);
    EXPECT_TRUE(Named("Splash(Clone)").empty());
    // Leaving out the effect is a valid choice and stays silent, unlike a missing sound name,
    // which the next test expects to be logged.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << "an empty effect is allowed";
}

TEST_F(DeathAreaTest, AMissingSoundNameIsReportedOnceAndTheCarStillBurns) {
    engine::LogCapture log;
    Pool("", true, false);
    FallingCar();

    Steps(40);

    EXPECT_EQ(ReportCount("SetCarOnFire"), 2);
    EXPECT_TRUE(TraceEvents("sfx").empty());
    // Both wheels run into the missing name, yet one line is expected, while the fire is still
    // asked for twice.
    int lines = 0;
    for (const auto& line : log.Lines()) lines += line.text.find("sfxOnFall is not set") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(DeathAreaTest, OtherBodiesFallingInChangeNothing) {
    Pool("splash", true, true);
    // The same fall with a different tag on body and wheels, so the tag alone makes the pool
    // ignore it. The whole list of reports must stay empty, which covers fire and bubbles
    // together.
    FallingCar("Creature");

    Steps(40);

    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(SfxCount("splash"), 0);
    EXPECT_TRUE(Named("Splash(Clone)").empty());
}

}  // namespace
}  // namespace props_test
