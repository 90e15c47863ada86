#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VehicleFixture.h"
#include "app/RegisterTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/ProjectSettings.h"
#include "framework/settings/CustomSettingsObject.h"
#include "game/vehicle/Car.h"

using engine::Vector2;

namespace {

// The trigger props as the game ships them, on a flat road under the shipped car: the wheels' ground rays
// must see the road through them, so that driving over a prop is still driving on the ground.
class CarOverTriggerPropsTest : public vehicle_test::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        bramblix::RegisterAllTypes();
        engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
        engine::ProjectSettings::Load();
        engine::AssetDatabase::ClearCache();
        engine::GameObject* road = engine::GameObject::Create("Road");
        road->SetTag("Ground");
        road->AddComponent<engine::EdgeCollider2D>()->SetPoints({{-100, 0}, {400, 0}});
    }
    static engine::GameObject* Place(const std::string& path, Vector2 at, float scale = 1.0f) {
        std::string error;
        auto prefab = engine::AssetDatabase::Load<engine::Prefab>(path, &error);
        EXPECT_TRUE(prefab && prefab->root()) << path << ": " << error;
        if (!prefab || !prefab->root()) return nullptr;
        engine::GameObject* placed = engine::Instantiate(prefab->root(), {at.x, at.y, 0.0f}, engine::Quaternion::identity());
        placed->transform()->SetLocalScale({scale, scale, 1.0f});
        return placed;
    }
    static Car* SpawnCar(Vector2 at) {
        engine::GameObject* placed = Place("prefabs/car/Car.prefab.json", at);
        return placed ? placed->GetComponent<Car>() : nullptr;
    }
};

// Every prop template whose collider is a trigger area, placed at the heights the levels use, probed with
// the car's own ground mask by rays that start inside the area (as a wheel over it does) and point down.
TEST_F(CarOverTriggerPropsTest, WheelRaysSeeTheRoadThroughEveryTriggerProp) {
    Car* car = SpawnCar({-50.0f, 1.0f});
    ASSERT_NE(car, nullptr);
    const int mask = car->ignoreCarMask.value;
    int triggers = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(BRAMBLIX_SOURCE_DIR) + "/content/prefabs/props")) {
        const std::string file = e.path().filename().string();
        if (!file.ends_with(".prefab.json")) continue;
        SCOPED_TRACE(file);
        engine::GameObject* prop = Place("prefabs/props/" + file, {0.0f, 1.1f}, 1.4f);
        ASSERT_NE(prop, nullptr);
        Frames(1, 0.02f);  // the colliders join the physics world
        auto* area = prop->GetComponent<engine::Collider2D>();
        if (area && area->isTrigger()) {
            ++triggers;
            // Wheel height and a little above, across the prop and beside it.
            for (float dx = -2.0f; dx <= 2.0f; dx += 0.25f) {
                for (float y = 0.1f; y <= 3.6f; y += 0.2f) {
                    const Vector2 from{dx, y};
                    engine::RaycastHit2D hit = engine::Physics2D::Raycast(from, {0.0f, -1.0f}, 50.0f, mask);
                    ASSERT_TRUE(hit) << "the road is not under (" << from.x << ", " << from.y << ")";
                    EXPECT_EQ(hit.collider->gameObject()->name(), "Road")
                        << "a wheel ray from (" << from.x << ", " << from.y << ") stops on " << hit.collider->gameObject()->path();
                    if (hit.collider->gameObject()->name() != "Road") break;
                }
            }
        }
        engine::DestroyImmediate(prop);
    }
    EXPECT_GE(triggers, 5) << "boost pad, collectable, bumper, fire ring, water";
}

// Five pads in a row as in the first level: the car driving over them keeps its wheels on the ground.
TEST_F(CarOverTriggerPropsTest, TheCarStaysOnTheGroundOverARowOfBoostPads) {
    for (int i = 0; i < 5; ++i) ASSERT_NE(Place("prefabs/props/GroundBoost.prefab.json", {20.0f + 3.3f * i, 0.0f}, 1.4f), nullptr);
    Car* car = SpawnCar({0.0f, 1.0f});
    ASSERT_NE(car, nullptr);
    for (int i = 0; i < 120 && !car->IsFullGround(); ++i) Frames(1);
    ASSERT_TRUE(car->IsFullGround()) << "settled on the road";
    int framesOverPads = 0;
    for (int i = 0; i < 600 && car->chassi->position().x < 40.0f; ++i) {
        car->SetInput(0.6f);
        Frames(1);
        const float x = car->chassi->position().x;
        if (x > 18.0f && x < 36.0f) {
            ++framesOverPads;
            ASSERT_TRUE(car->GetGrounded()) << "left the ground over a pad at x = " << x;
            EXPECT_TRUE(car->IsFullGround()) << "a wheel left the ground over a pad at x = " << x;
        }
    }
    EXPECT_GT(framesOverPads, 10) << "the car never crossed the pads";
}

}  // namespace
