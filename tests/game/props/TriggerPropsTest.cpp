#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Ref.h"
#include "game/props/BoostCollectable.h"
#include "game/props/FireRing.h"
#include "game/props/GroundBoost.h"
#include "game/props/PropsFixture.h"

using engine::Vector2;

namespace props_test {
namespace {

class TriggerPropsTest : public PropsTest {
protected:
    // A car of one body moving along +x at 2 m/s from x = -4, with colliders 0.3 m wide at these x offsets.
    static engine::GameObject* DrivingCar(std::vector<float> colliderOffsets, const std::string& tag = "Player",
                                          float speed = 2.0f) {
        engine::GameObject* car = engine::GameObject::Create("Car");
        car->SetTag(tag);
        car->transform()->SetPosition({-4.0f, 0.0f, 0.0f});
        auto* body = car->AddComponent<engine::Rigidbody2D>();
        for (float x : colliderOffsets) {
            engine::GameObject* part = engine::GameObject::Create("Part", car->transform());
            part->SetTag(tag);
            part->transform()->SetLocalPosition({x, 0.0f, 0.0f});
            part->AddComponent<engine::BoxCollider2D>()->SetSize({0.3f, 0.3f});
        }
        body->SetVelocity({speed, 0.0f});
        return car;
    }
    // The calls made so far, each with the name of the prop that made it.
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const Report& r : reports) out.push_back(r.call + " " + r.prop->gameObject()->name());
        return out;
    }
};

TEST_F(TriggerPropsTest, ThePickupGivesItsBoostOnceAndGoes) {
    auto* pickup =
        Area<BoostCollectable>("Pickup", {0.0f, 0.0f}, {1.0f, 1.0f}, [](BoostCollectable& b) { b.boostValue = 1.5f; });
    engine::Ref<BoostCollectable> alive(pickup);
    // Both colliders come in within the same step: the pickup is already on its way out after the first.
    DrivingCar({0.0f, 0.1f}, "Player", 5.0f);

    Steps(150);

    ASSERT_EQ(ReportCount("CollectBoost"), 1);
    EXPECT_FLOAT_EQ(reports[0].value, 1.5f);
    EXPECT_FALSE(alive);
}

TEST_F(TriggerPropsTest, OnlyTheCarPicksUpBoost) {
    auto* pickup =
        Area<BoostCollectable>("Pickup", {0.0f, 0.0f}, {1.0f, 1.0f}, [](BoostCollectable& b) { b.boostValue = 1.0f; });
    engine::Ref<BoostCollectable> alive(pickup);
    DrivingCar({0.0f}, "Creature");

    Steps(150);

    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(alive);
}

TEST_F(TriggerPropsTest, AFireRingIsReportedWhenTheCarComesOutOfIt) {
    Area<FireRing>("Ring", {0.0f, 0.0f}, {0.6f, 3.0f}, [](FireRing&) {});
    DrivingCar({0.0f});

    Steps(100);  // the car is inside the ring now
    EXPECT_TRUE(reports.empty()) << "going in scores nothing";

    Steps(50);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OnFireRing Ring"}));
}

TEST_F(TriggerPropsTest, OthersPassingThroughARingAreNotReported) {
    Area<FireRing>("Ring", {0.0f, 0.0f}, {0.6f, 3.0f}, [](FireRing&) {});
    DrivingCar({0.0f}, "Creature");

    Steps(150);

    EXPECT_TRUE(reports.empty());
}

TEST_F(TriggerPropsTest, OverlappingPadsAreEnteredAndLeftEachOnItsOwn) {
    Area<GroundBoost>("Pad A", {0.0f, 0.0f}, {2.0f, 1.0f}, [](GroundBoost&) {});
    Area<GroundBoost>("Pad B", {1.0f, 0.0f}, {2.0f, 1.0f}, [](GroundBoost&) {});
    DrivingCar({0.0f});

    Steps(175);  // from x = -4 to x = 3: past both pads

    EXPECT_EQ(Calls(), (std::vector<std::string>{"EnterGroundBoost Pad A", "EnterGroundBoost Pad B",
                                                 "ExitGroundBoost Pad A", "ExitGroundBoost Pad B"}));
    EXPECT_EQ(SfxCount("floor boost"), 2);
}

TEST_F(TriggerPropsTest, EachColliderOfTheCarEntersAPadAndTheFirstOutLeavesIt) {
    Area<GroundBoost>("Pad", {0.0f, 0.0f}, {2.0f, 1.0f}, [](GroundBoost&) {});
    DrivingCar({-0.9f, 0.9f});  // rear and front wheel

    Steps(60);  // the front wheel is on the pad, the rear one not yet
    EXPECT_EQ(Calls(), (std::vector<std::string>{"EnterGroundBoost Pad"}));

    Steps(115);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"EnterGroundBoost Pad", "EnterGroundBoost Pad",
                                                 "ExitGroundBoost Pad", "ExitGroundBoost Pad"}));
    EXPECT_EQ(SfxCount("floor boost"), 2) << "every collider that comes in plays the pad's sound";
}

TEST_F(TriggerPropsTest, PadsIgnoreEverythingButTheCar) {
    Area<GroundBoost>("Pad", {0.0f, 0.0f}, {2.0f, 1.0f}, [](GroundBoost&) {});
    DrivingCar({0.0f}, "Ground");

    Steps(175);

    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(SfxCount("floor boost"), 0);
}

}  // namespace
}  // namespace props_test
