/*
 * Drops a physics-driven wheel onto static blocks and checks what touching them does to it. The
 * fixture from VehicleFixture.h runs the 0.02 s steps and records calls into the level and sound
 * effects, which the tests count afterwards. A block's tag decides the outcome: "Spike" destroys
 * the wheel, leaves a burst clone and ends the run, while "Ground" merely carries it.
 */
#include "game/vehicle/Wheel.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/Prefab.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "VehicleFixture.h"

namespace {

class WheelTest : public vehicle_test::VehicleTest {
protected:
    // The centre sits at y = -0.5 with a height of 1, so the top face is at y = 0 and a wheel of
    // radius 0.35 rests at y = 0.35.
    engine::GameObject* Block(const char* name, const char* tag, float x) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetTag(tag);
        o->transform()->SetPosition({x, -0.5f, 0});
        o->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
        return o;
    }
    // A tyre dropped onto the seam between two blocks, so that it touches both in the same step.
    Wheel* DroppedWheel() {
        engine::GameObject* o = engine::GameObject::Create("Wheel");
        o->transform()->SetPosition({0, 1, 0});
        o->AddComponent<engine::Rigidbody2D>();
        o->AddComponent<engine::CircleCollider2D>()->SetRadius(0.35f);
        auto* w = o->AddComponent<Wheel>();
        w->explodeParticle = std::make_shared<engine::Prefab>(std::make_unique<engine::GameObject>("TyreBurst"));
        return w;
    }
};

TEST_F(WheelTest, ASpikeBurstsTheTyreOnceAndEndsTheRunWithoutExplosion) {
    Block("SpikeA", "Spike", -0.5f);
    Block("SpikeB", "Spike", 0.5f);
    engine::Ref<Wheel> wheel = DroppedWheel();
    engine::Vector3 last;
    for (int i = 0; i < 120 && wheel; ++i) {
        // The position is taken before the step because the wheel may no longer exist after it.
        // Falling 0.65 units reaches about 3.6 units/s, or 0.07 per step, which the 0.1 tolerance
        // on y allows for.
        last = wheel->transform()->position();
        Steps(1);
    }
    ASSERT_FALSE(wheel) << "the wheel should be gone";
    engine::GameObject* burst = engine::GameObject::Find("TyreBurst(Clone)");
    ASSERT_NE(burst, nullptr);
    EXPECT_NEAR(burst->transform()->position().x, last.x, 0.05f);
    EXPECT_NEAR(burst->transform()->position().y, last.y, 0.1f);
    EXPECT_EQ(SfxCount("tire loss"), 1);
    ASSERT_EQ(CallCount("Kill"), 1);
    for (const auto& c : calls) {
        if (c.first == "Kill") {
            EXPECT_EQ(c.second, 0.0f) << "Kill(false): no explosion";
        }
    }
}

TEST_F(WheelTest, OtherContactsAreIgnored) {
    Block("Road", "Ground", 0.0f);
    engine::Ref<Wheel> wheel = DroppedWheel();
    Steps(90);
    ASSERT_TRUE(wheel);
    EXPECT_NEAR(wheel->transform()->position().y, 0.35f, 0.02f);
    EXPECT_EQ(engine::GameObject::Find("TyreBurst(Clone)"), nullptr);
    EXPECT_EQ(SfxCount("tire loss"), 0);
    EXPECT_EQ(CallCount("Kill"), 0);
}

}  // namespace
