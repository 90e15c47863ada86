/*
 * Casts rays through a small scene without gravity and compares each hit with values worked out
 * from the colliders' positions. The fixture builds the scene anew for each test: three boxes in a
 * row along the x axis and a ball above the origin, so the near face of a box gives the expected
 * point and distance. The tests then vary mask, length, direction and origin, look at the body
 * behind a hit, destroy a collider while a hit on it is still held, and pass invalid rays.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using namespace physicstest;

namespace {

class RaycastTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // Without gravity the ball stays at y = 5 even in the test that steps the world.
        Physics2D::SetGravity({0.0f, 0.0f});
        zone = StaticBox("Zone", {2.0f, 0.0f}, {1.0f, 1.0f}, LayerMask::NameToLayer("Car"), true);  // faces x = 1.5
        floor = StaticBox("Floor", {5.0f, 0.0f}, {2.0f, 2.0f}, LayerMask::NameToLayer("Ground"));  // x = 4
        wall = StaticBox("Wall", {10.0f, 0.0f}, {2.0f, 2.0f});                                     // x = 9
        ball = Ball("Ball", {0.0f, 5.0f});
    }
    Collider2D* zone = nullptr;
    Collider2D* floor = nullptr;
    Collider2D* wall = nullptr;
    Rigidbody2D* ball = nullptr;
};

}  // namespace

TEST_F(RaycastTest, MaskDistanceFirstHitAndStartInside) {
    const int all = Physics2D::kAllLayers;
    // Clearing the Car bit leaves every other layer in, so a ray from the origin passes Zone at
    // 1.5 and stops at Floor at 4.
    const int notCar = all & ~LayerMask::GetMask({"Car"});
    const int onlyDefault = LayerMask::GetMask({"Default"});
    struct Case {
        const char* name;
        Vector2 origin;
        Vector2 direction;
        float distance;
        int mask;
        const char* hit;  // null: nothing
        Vector2 point;
        Vector2 normal;
        float hitDistance;
    };
    // A ray that starts inside a collider reports its own origin as the point and the reversed
    // direction as the normal. The backwards ray from x = 8 misses because Wall begins at 9,
    // behind it, and Floor is not on the Default layer.
    const Case cases[] = {
        {"a trigger area is the first hit", {0, 0}, {1, 0}, Physics2D::kInfinity, all, "Zone", {1.5f, 0}, {-1, 0}, 1.5f},
        {"the mask looks past a layer", {0, 0}, {1, 0}, Physics2D::kInfinity, notCar, "Floor", {4, 0}, {-1, 0}, 4.0f},
        {"only the masked layer", {0, 0}, {1, 0}, Physics2D::kInfinity, onlyDefault, "Wall", {9, 0}, {-1, 0}, 9.0f},
        {"too short", {0, 0}, {1, 0}, 1.4f, all, nullptr, {}, {}, 0},
        {"direction need not be a unit", {0, 0}, {7, 0}, 4.5f, notCar, "Floor", {4, 0}, {-1, 0}, 4.0f},
        {"an empty mask hits nothing", {0, 0}, {1, 0}, Physics2D::kInfinity, 0, nullptr, {}, {}, 0},
        {"starting inside reports at 0", {5, 0.5f}, {1, 0}, 10.0f, all, "Floor", {5, 0.5f}, {-1, 0}, 0.0f},
        {"starting inside a masked-out one", {5, 0}, {1, 0}, 10.0f, onlyDefault, "Wall", {9, 0}, {-1, 0}, 4.0f},
        {"a circle from above", {0, 10}, {0, -1}, 20.0f, all, "Ball", {0, 5.5f}, {0, 1}, 4.5f},
        {"backwards", {8, 0}, {-1, 0}, 20.0f, onlyDefault, nullptr, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask);
        if (!c.hit) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->name(), c.hit);
        EXPECT_NEAR(hit.point.x, c.point.x, 0.02f);
        EXPECT_NEAR(hit.point.y, c.point.y, 0.02f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(hit.distance, c.hitDistance, 0.02f);
        // The fraction is the distance over the ray's length, 4.0 / 4.5 = 0.889 for the direction
        // (7, 0), so an infinite ray has none to compare.
        if (std::isfinite(c.distance)) {
            EXPECT_NEAR(hit.fraction, c.hitDistance / c.distance, 0.01f);
        }
    }
}

TEST_F(RaycastTest, AHitKnowsItsBodyAndForgetsDestroyedColliders) {
    RaycastHit2D onBall = Physics2D::Raycast({0, 10}, {0, -1});
    ASSERT_TRUE(onBall);
    EXPECT_EQ(onBall.rigidbody.get(), ball);
    RaycastHit2D onWall = Physics2D::Raycast({20, 0}, {-1, 0});
    ASSERT_TRUE(onWall);
    EXPECT_EQ(onWall.rigidbody.get(), nullptr) << "a collider without a body";

    // The step lets the destruction take effect before the old hit is read again.
    Destroy(wall->gameObject());
    Steps(1);
    EXPECT_FALSE(onWall) << "the kept hit reads null once its collider is gone";
    // With Wall gone the same ray travels on to the next box in the row.
    EXPECT_EQ(Physics2D::Raycast({20, 0}, {-1, 0}).collider->name(), "Floor");
}

TEST_F(RaycastTest, BadRaysHitNothingAndSaySo) {
    LogCapture log;
    const float nan = std::nanf("");
    // Only the NaN ray has its message checked; the other two must simply miss.
    EXPECT_FALSE(Physics2D::Raycast({nan, 0}, {1, 0}));
    EXPECT_TRUE(log.Contains("Physics2D.Raycast: the origin, direction or distance is not a number"));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 0})) << "no direction";
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, -3.0f)) << "negative distance";
}
