#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/object/Ref.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "game/level/GameManager.h"
#include "game/level/HUDController.h"
#include "game/level/LevelTypes.h"
#include "game/props/BoostCollectable.h"
#include "game/props/BreakableBox.h"
#include "game/props/ExplosionTNT.h"
#include "game/props/FireRing.h"
#include "game/props/PropsFixture.h"
#include "game/vehicle/CarRig.h"
#include "game/vehicle/VehicleTypes.h"
#include "game/vehicle/Wheel.h"

using engine::Vector2;

namespace props_test {
namespace {

// The props against a running level in its drive phase. The level's own car is parked far above the
// props; stand-in bodies tagged like the car and the driver do the hitting.
class PropsLevelTest : public PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        engine::RegisterUiTypes();
        RegisterVehicleTypes();
        RegisterLevelTypes();
        engine::RenderSystem::Get().SetDrawScreen(false);
        BuildLevel();
    }
    void TearDown() override {
        PropsTest::TearDown();
        engine::RenderSystem::Get().SetDrawScreen(true);
    }

    void BuildLevel() {
        vehicle_test::CarRig::Options options;
        options.at = {0.0f, 200.0f};
        options.kinematic = true;
        car_ = vehicle_test::CarRig::Build(options);

        engine::GameObject* root = engine::GameObject::Create("Level");
        root->SetActive(false);
        engine::GameObject* cam = engine::GameObject::Create("Camera", root->transform());
        cam->AddComponent<engine::Camera>();
        auto* follow = cam->AddComponent<engine::FollowCamera>();
        engine::GameObject* hudObject = engine::GameObject::Create("HUD", root->transform());
        hudObject->AddComponent<engine::RectTransform>();
        auto* hud = hudObject->AddComponent<HUDController>();
        for (int i = 0; i < 4; ++i) hud->medals.push_back(std::make_shared<engine::Sprite>());

        level = root->AddComponent<GameManager>();
        level->scores = {100.0f, 200.0f, 300.0f};
        level->car = car_.car;
        level->hud = hud;
        level->virtualCamera = follow;
        root->SetActive(true);
        ASSERT_TRUE(level->IsValid());
        level->StartGame();
    }

    // The titles the level has scored so far.
    std::vector<std::string> Titles() const {
        std::vector<std::string> out;
        for (const auto& j : TraceEvents("score")) out.push_back(j.value("title", ""));
        return out;
    }
    // A body heavy enough to keep its speed through whatever it hits.
    static engine::Rigidbody2D* Driven(const std::string& name, const std::string& tag, Vector2 at, Vector2 velocity) {
        return Body(name, tag, at, {0.5f, 0.5f}, 1000.0f, velocity);
    }

    GameManager* level = nullptr;

private:
    vehicle_test::CarRig car_;
};

TEST_F(PropsLevelTest, ThreeCratesHalfASecondApartScoreOneComboASecondAfterTheLast) {
    for (float x : {0.0f, 3.0f, 6.0f}) {
        engine::Rigidbody2D* body = Body("Crate", "Untagged", {x, 0.0f}, {1.0f, 1.0f}, 0.5f);
        body->gameObject()->AddComponent<BreakableBox>()->velocityToBreak = 4.0f;
    }
    Driven("Car", "Player", {-3.0f, 0.0f}, {6.0f, 0.0f});  // a crate every 0.5 s from 0.5 s on

    Steps(100);  // the third crate breaks at about 1.5 s: nothing scored yet
    EXPECT_EQ(level->boxBroken(), 3);
    EXPECT_TRUE(Titles().empty());

    Steps(30);  // 2.6 s: more than a second after the third
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Quebra 3 caixas!"}));
    EXPECT_FLOAT_EQ(level->manobraScore(), 15.0f);
}

TEST_F(PropsLevelTest, OnlyTheDriverSettingOffAnExplosiveScoresTnt) {
    auto tnt = [](engine::Rigidbody2D* body) { return body->gameObject()->AddComponent<ExplosionTNT>(); };
    tnt(Body("By the driver", "Untagged", {0.0f, 0.0f}));
    tnt(Body("By the car", "Untagged", {0.0f, 20.0f}));
    tnt(BareBody("Chained", "Untagged", {0.05f, 40.0f}));
    ExplosionTNT* chainStart = tnt(BareBody("Chain start", "Untagged", {0.0f, 40.0f}));
    Driven("Head", "Creature", {-3.0f, 0.0f}, {12.0f, 0.0f});
    Driven("Car", "Player", {-3.0f, 20.0f}, {12.0f, 0.0f});

    chainStart->Damage(10.0f);
    Steps(40);

    EXPECT_EQ(SfxCount("Explosion"), 4);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"TNT!"}));
    EXPECT_FLOAT_EQ(level->manobraScore(), 10.0f);
}

TEST_F(PropsLevelTest, APickupFillsTheBoostMeter) {
    Area<BoostCollectable>("Pickup", {0.0f, 0.0f}, {1.0f, 1.0f}, [](BoostCollectable& b) { b.boostValue = 1.25f; });
    Driven("Car", "Player", {-3.0f, 0.0f}, {6.0f, 0.0f});

    Steps(40);

    // The meter also refills by itself.
    EXPECT_NEAR(level->boost(), 1.25f + 40 * kStep * level->boostRefillSpeed, 1e-4f);
    EXPECT_EQ(SfxCount("collectable"), 1);
}

TEST_F(PropsLevelTest, EachRingScoresOnceHoweverOftenTheCarGoesThrough) {
    Area<FireRing>("Ring A", {0.0f, 0.0f}, {0.6f, 3.0f}, [](FireRing&) {});
    Area<FireRing>("Ring B", {4.0f, 0.0f}, {0.6f, 3.0f}, [](FireRing&) {});
    engine::Rigidbody2D* car = Driven("Car", "Player", {-3.0f, 0.0f}, {6.0f, 0.0f});

    Steps(35);  // through ring A
    car->SetVelocity({-6.0f, 0.0f});
    Steps(35);  // back through it
    car->SetVelocity({6.0f, 0.0f});
    Steps(70);  // through A again, then B

    EXPECT_EQ(ReportCount("OnFireRing"), 4);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Nas Chamas!", "Nas Chamas!"}));
    EXPECT_EQ(SfxCount("ring of fire"), 2);
}

// The spikes on a road with gravity, placed as the level generator places them, and one part of a car brought
// onto them: a tyre bursts on them and ends the run; the chassis meets a solid obstacle and the run goes on.
constexpr float kSpikesAt = 4.0f;  // the row's centre on the road
constexpr float kSpikesScale = 1.4f;

struct SpikeCase {
    const char* name;
    bool wheel;  // a tyre (with its Wheel) or the chassis (a box of the car's size and mass)
    Vector2 from, velocity;
    bool runLost;
};
void PrintTo(const SpikeCase& c, std::ostream* os) { *os << c.name; }

class SpikesOnTheRoad : public PropsLevelTest, public ::testing::WithParamInterface<SpikeCase> {
protected:
    void SetUp() override {
        PropsLevelTest::SetUp();
        engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
        engine::Physics2D::SetGravity({0.0f, -9.81f});
        engine::GameObject* road = engine::GameObject::Create("Road");
        road->SetTag("Ground");
        road->transform()->SetPosition({0.0f, -0.5f, 0.0f});
        road->AddComponent<engine::BoxCollider2D>()->SetSize({60.0f, 1.0f});
        auto prefab = engine::AssetDatabase::Load<engine::Prefab>("prefabs/props/Spikes.prefab.json");
        ASSERT_TRUE(prefab && prefab->root());
        spikes = engine::Instantiate(prefab->root(), {kSpikesAt, 0.0f, 0.0f}, engine::Quaternion::identity());
        spikes->transform()->SetLocalScale({kSpikesScale, kSpikesScale, 1.0f});
    }

    engine::GameObject* spikes = nullptr;
};

TEST_P(SpikesOnTheRoad, ATyreEndsTheRunAndTheChassisIsHeldOff) {
    const SpikeCase c = GetParam();
    ASSERT_EQ(spikes->tag(), "Spike");
    engine::Rigidbody2D* body = nullptr;
    if (c.wheel) {
        engine::GameObject* o = engine::GameObject::Create("Tyre");
        o->SetTag("Player");
        o->transform()->SetPosition({c.from.x, c.from.y, 0.0f});
        body = o->AddComponent<engine::Rigidbody2D>();
        body->SetVelocity(c.velocity);
        o->AddComponent<engine::CircleCollider2D>()->SetRadius(0.35f);
        o->AddComponent<Wheel>();
    } else {
        body = Body("Chassis", "Player", c.from, {2.4f, 0.4f}, 4.0f, c.velocity);
    }
    engine::Ref<engine::GameObject> part(body->gameObject());

    Steps(150);  // three seconds: onto the spikes and long after

    EXPECT_EQ(level->runLost(), c.runLost);
    EXPECT_EQ(TraceEvents("kill").size(), c.runLost ? 1u : 0u);
    EXPECT_EQ(SfxCount("tire loss"), c.runLost ? 1 : 0);
    if (c.wheel) {
        EXPECT_FALSE(part) << "the burst tyre is gone";
        return;
    }
    ASSERT_TRUE(part);
    // Stopped before the row or lying on its points, never sunk into it.
    const engine::Vector3 p = part->transform()->position();
    const float left = kSpikesAt - 1.02f * kSpikesScale;
    const float top = 0.55f * kSpikesScale;
    EXPECT_TRUE(p.x + 1.2f < left + 0.05f || p.y - 0.2f > top - 0.05f) << "chassis at " << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(Parts, SpikesOnTheRoad,
                         ::testing::Values(SpikeCase{"TyreRolledIntoTheRow", true, {-3.0f, 0.35f}, {8.0f, 0.0f}, true},
                                           SpikeCase{"TyreDroppedOnThePoints", true, {kSpikesAt, 2.5f}, {}, true},
                                           SpikeCase{"ChassisDrivenIntoTheRow", false, {-3.0f, 0.2f}, {8.0f, 0.0f},
                                                     false},
                                           SpikeCase{"ChassisDroppedOnThePoints", false, {kSpikesAt, 2.5f}, {},
                                                     false}));

}  // namespace
}  // namespace props_test
