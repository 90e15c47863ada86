#include "game/vehicle/AttachPosition.h"

#include <gtest/gtest.h>

#include "VehicleFixture.h"

namespace {

// Moves its object every frame, in the ordinary per-frame work.
class Mover : public engine::Behaviour {
public:
    void Update() override { transform()->Translate({1, 0.5f, 0}); }
};

class AttachPositionTest : public vehicle_test::VehicleTest {};

TEST_F(AttachPositionTest, FollowsATargetThatMovedInTheSameFrame) {
    // The follower is made first, so a follower working in the ordinary update would run before the mover.
    engine::GameObject* dust = engine::GameObject::Create("Dust");
    auto* attach = dust->AddComponent<AttachPosition>();
    engine::GameObject* wheel = engine::GameObject::Create("Wheel");
    wheel->AddComponent<Mover>();
    attach->target = wheel->transform();
    attach->offset = {0, -0.35f, 0};
    Frames(3);
    EXPECT_NEAR(dust->transform()->position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(dust->transform()->position().y, 1.5f - 0.35f, 1e-5f);
}

TEST_F(AttachPositionTest, AMissingTargetIsReportedOnce) {
    engine::GameObject::Create("Dust")->AddComponent<AttachPosition>();
    engine::LogCapture log;
    Frames(3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("AttachPosition on Dust: target is not set"));
}

TEST_F(AttachPositionTest, ATargetThatGoesAwayLeavesTheObjectWhereItWasWithoutAReport) {
    // A burst tyre: its wheel is destroyed while the dust still follows it.
    engine::GameObject* dust = engine::GameObject::Create("Dust");
    auto* attach = dust->AddComponent<AttachPosition>();
    engine::GameObject* wheel = engine::GameObject::Create("Wheel");
    wheel->transform()->SetPosition({4, 2, 0});
    attach->target = wheel->transform();
    Frames(1);
    engine::LogCapture log;
    engine::Destroy(wheel);
    Frames(3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_NEAR(dust->transform()->position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(dust->transform()->position().y, 2.0f, 1e-5f);
}

}  // namespace
