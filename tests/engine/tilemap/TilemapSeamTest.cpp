#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsTestSupport.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapCollider2D.h"
#include "engine/tilemap/TilemapTypes.h"

using namespace engine;
using namespace physicstest;

namespace {

class FloorTile : public TileBase {
public:
    void GetTileData(Vector3Int, TilemapAccess&, TileData& data) override { data.colliderType = TileColliderType::Grid; }
};

// The test car of the physics tests (two sprung, motorised wheels under a chassis) on a floor of tile cells.
nlohmann::json CarOnTiles() {
    auto wheelJoint = [](const char* wheel, double x) {
        return nlohmann::json{{"type", "WheelJoint2D"},
                              {"anchor", {x, -0.4}},
                              {"connectedBody", {{"ref", std::string("Car/Chassis/") + wheel}}},
                              {"suspension", {{"frequency", 5.0}, {"dampingRatio", 0.7}, {"angle", 90.0}}},
                              {"useMotor", true},
                              {"motor", {{"motorSpeed", -720.0}, {"maxMotorTorque", 1000.0}}}};
    };
    auto wheel = [](const char* name, double x) {
        return nlohmann::json{{"name", name},
                              {"position", {x, -0.4}},
                              {"layer", "Car"},
                              {"components",
                               {{{"type", "Rigidbody2D"}, {"mass", 1.0}},
                                {{"type", "CircleCollider2D"}, {"radius", 0.4}}}}};
    };
    return nlohmann::json::array(
        {{{"name", "Ground"},
          {"layer", "Ground"},
          {"components", {{{"type", "Tilemap"}}, {{"type", "TilemapCollider2D"}}}}},
         {{"name", "Car"},
          {"position", {2.0, 1.3}},
          {"children",
           {{{"name", "Chassis"},
             {"layer", "Car"},
             {"components",
              {{{"type", "Rigidbody2D"}, {"mass", 4.0}},
               {{"type", "BoxCollider2D"}, {"size", {2.4, 0.4}}},
               wheelJoint("WheelBack", -0.9),
               wheelJoint("WheelFront", 0.9)}},
             {"children", {wheel("WheelBack", -0.9), wheel("WheelFront", 0.9)}}}}}}});
}

TEST_F(PhysicsTest, ACarRollsAcrossFiftyCellSeamsOfATileFloorWithoutAJolt) {
    RegisterTilemapTypes();
    LoadScene(CarOnTiles());
    auto* map = GameObject::Find("Ground")->GetComponent<Tilemap>();
    auto tile = std::make_shared<FloorTile>();
    // A floor two cells deep, its top at y = 0, 120 cells long.
    for (int x = -10; x < 110; ++x) {
        map->SetTile({x, -1, 0}, tile);
        map->SetTile({x, -2, 0}, tile);
    }
    Rigidbody2D* chassis = GameObject::Find("Car/Chassis")->GetComponent<Rigidbody2D>();
    Rigidbody2D* front = GameObject::Find("Car/Chassis/WheelFront")->GetComponent<Rigidbody2D>();
    Steps(60);  // settles on its springs and gets going
    const float startX = front->position().x;
    float minY = 1e9f, maxY = -1e9f, maxVy = 0.0f, wheelMin = 1e9f, wheelMax = -1e9f;
    int steps = 0;
    while (front->position().x < startX + 52.0f && steps < 3000) {
        Steps(1);
        ++steps;
        minY = std::min(minY, chassis->position().y);
        maxY = std::max(maxY, chassis->position().y);
        maxVy = std::max(maxVy, std::fabs(chassis->velocity().y));
        wheelMin = std::min(wheelMin, front->position().y);
        wheelMax = std::max(wheelMax, front->position().y);
    }
    ASSERT_GE(front->position().x - startX, 52.0f) << "the car kept rolling over more than 50 seams";
    EXPECT_LT(maxY - minY, 0.01f) << "chassis height varied";
    EXPECT_LT(maxVy, 0.05f) << "vertical speed of the chassis";
    EXPECT_NEAR(wheelMin, 0.4f, 0.02f) << "the wheel rests on the floor's top";
    EXPECT_LT(wheelMax - wheelMin, 0.005f) << "the wheel never hops at a cell joint";
}

}  // namespace
