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

// The extremes of the car's motion over a ride.
struct Ride {
    float minY = 1e9f, maxY = -1e9f, maxVy = 0.0f, wheelMin = 1e9f, wheelMax = -1e9f;
};

// The floor is traced chunk by chunk (16 cells a side), so the wheels cross the joins between pieces of
// outline; and cells painted inside the floor under the car remake the piece it is rolling on.
TEST_F(PhysicsTest, ACarRollsAcrossChunkBordersWhileTheFloorUnderItIsRepaintedWithoutAJolt) {
    RegisterTilemapTypes();
    LoadScene(CarOnTiles());
    auto* ground = GameObject::Find("Ground");
    auto* map = ground->GetComponent<Tilemap>();
    auto* collider = ground->GetComponent<TilemapCollider2D>();
    auto tile = std::make_shared<FloorTile>();
    // Four cells deep, its top at y = 0 (the border between chunk rows 0 and -1), 8 chunks long.
    for (int x = -16; x < 112; ++x) {
        for (int y = -4; y < 0; ++y) map->SetTile({x, y, 0}, tile);
    }
    collider->Sync();
    // A stretch of the top and one of the bottom in each chunk; the end chunks turn round the floor's ends.
    EXPECT_EQ(collider->shapeCount(), 2 + 6 * 2);
    Rigidbody2D* chassis = GameObject::Find("Car/Chassis")->GetComponent<Rigidbody2D>();
    Rigidbody2D* front = GameObject::Find("Car/Chassis/WheelFront")->GetComponent<Rigidbody2D>();
    Steps(60);
    const float startX = front->position().x;
    Ride ride;
    int steps = 0, repaints = 0;
    while (front->position().x < startX + 96.0f && steps < 3000) {
        Steps(1);
        ++steps;
        if (steps % 15 == 0) {
            // A hole two cells down under the front wheel, kept off the chunk's edges, or filled again.
            int x = static_cast<int>(std::floor(front->position().x));
            const int local = x & 15;
            if (local == 0) ++x;
            if (local == 15) --x;
            const Vector3Int cell{x, -3, 0};
            map->SetTile(cell, map->HasTile(cell) ? nullptr : tile);
            collider->Sync();
            EXPECT_EQ(collider->lastRebuiltChunks(), 1) << "only the chunk with the hole is remade, at x " << x;
            ++repaints;
        }
        ride.minY = std::min(ride.minY, chassis->position().y);
        ride.maxY = std::max(ride.maxY, chassis->position().y);
        ride.maxVy = std::max(ride.maxVy, std::fabs(chassis->velocity().y));
        ride.wheelMin = std::min(ride.wheelMin, front->position().y);
        ride.wheelMax = std::max(ride.wheelMax, front->position().y);
    }
    ASSERT_GE(front->position().x - startX, 96.0f) << "the car kept rolling over six chunk borders";
    EXPECT_GT(repaints, 10);
    EXPECT_LT(ride.maxY - ride.minY, 0.01f) << "chassis height varied";
    EXPECT_LT(ride.maxVy, 0.05f) << "vertical speed of the chassis";
    EXPECT_NEAR(ride.wheelMin, 0.4f, 0.02f) << "the wheel rests on the floor's top";
    EXPECT_LT(ride.wheelMax - ride.wheelMin, 0.005f) << "the wheel never hops where pieces of the outline meet";
}

// A box slid flat along the floor: a corner of a polygon catches on a join between pieces of outline unless
// each piece knows the outline's next points, so this shows the joins carry them.
TEST_F(PhysicsTest, ABoxSlidesAcrossChunkBordersWithoutCatching) {
    RegisterTilemapTypes();
    LoadScene(nlohmann::json::array(
        {{{"name", "Ground"}, {"components", {{{"type", "Tilemap"}}, {{"type", "TilemapCollider2D"}}}}},
         {{"name", "Box"},
          {"position", {2.0, 0.25}},
          {"components",
           {{{"type", "Rigidbody2D"}, {"mass", 1.0}}, {{"type", "BoxCollider2D"}, {"size", {1.0, 0.5}}}}}}}));
    auto* map = GameObject::Find("Ground")->GetComponent<Tilemap>();
    auto tile = std::make_shared<FloorTile>();
    for (int x = -16; x < 112; ++x) {
        for (int y = -2; y < 0; ++y) map->SetTile({x, y, 0}, tile);
    }
    Rigidbody2D* box = GameObject::Find("Box")->GetComponent<Rigidbody2D>();
    Steps(10);
    box->SetVelocity({24.0f, 0.0f});
    float maxVy = 0.0f, maxSpin = 0.0f, minY = 1e9f, maxY = -1e9f;
    int steps = 0;
    while (box->velocity().x > 1.0f && steps < 600) {
        Steps(1);
        ++steps;
        maxVy = std::max(maxVy, std::fabs(box->velocity().y));
        maxSpin = std::max(maxSpin, std::fabs(box->angularVelocity()));
        minY = std::min(minY, box->position().y);
        maxY = std::max(maxY, box->position().y);
    }
    ASSERT_GT(box->position().x, 50.0f) << "the box slid over three chunk borders";
    EXPECT_LT(maxVy, 0.05f) << "vertical speed of the box";
    EXPECT_LT(maxSpin, 1.0f) << "the box tipped (degrees per second)";
    EXPECT_LT(maxY - minY, 0.01f) << "the box's height varied";
}

}  // namespace
