/*
 * Checks how collider descriptions become physics shapes and what happens when the input cannot be
 * used. The first tests call BuildShapes directly and measure the convex parts it returns, while
 * the later ones put colliders, bodies and joints on objects and observe them through raycasts,
 * shape counts, motion and the captured log. Refused input has to leave a message that names the
 * object, and the simulation must carry on without the bad value. Some changes show at once and
 * others only after Steps, so the position of those calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PhysicsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/ShapeBuilder.h"
#include "engine/physics/WheelJoint2D.h"

using namespace engine;
using namespace physicstest;

namespace {

// The outline runs counter-clockwise: along the bottom, then over the teeth from right to left.
// Each tooth takes 2 units of the bar and is 1 wide and 2 high, so 12 teeth have an area of 24 +
// 12 x 2 = 48.
std::vector<Vector2> Comb(int teeth) {
    // A base bar with teeth standing up: deeply concave, many corners.
    std::vector<Vector2> p{{0.0f, 0.0f}, {static_cast<float>(2 * teeth), 0.0f}};
    for (int i = teeth - 1; i >= 0; --i) {
        float x = static_cast<float>(2 * i);
        p.push_back({x + 2.0f, 1.0f});
        p.push_back({x + 1.5f, 1.0f});
        p.push_back({x + 1.5f, 3.0f});
        p.push_back({x + 0.5f, 3.0f});
        p.push_back({x + 0.5f, 1.0f});
        // The next tooth pushes this same corner again as its x + 2, for example {2, 1} for i = 1
        // and then for i = 0, so the outline also holds repeated neighbouring points. The leftmost
        // corner is added once, after the loop.
        if (i > 0) p.push_back({x, 1.0f});
    }
    p.push_back({0.0f, 1.0f});
    return p;
}

std::vector<Vector2> Circle(int n, float r) {
    std::vector<Vector2> p;
    for (int i = 0; i < n; ++i) {
        float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

// With a density of 1 the mass Box2D computes equals the area.
float PolygonArea(const b2PolygonShape& s) {
    b2MassData md;
    s.ComputeMass(&md, 1.0f);
    return md.mass;
}

}  // namespace

TEST(ShapeBuilder, PolygonsSplitIntoConvexPartsCoveringTheSameArea) {
    struct Case {
        const char* name;
        std::vector<Vector2> points;
        float area;
        size_t minParts;
    };
    // The minimum part counts follow from the shapes. A fan of 16 corners has 14 triangles and a
    // part of 8 corners holds 6 of them, so three parts are needed. No convex part inside the comb
    // can reach into two teeth, hence 12. The last case has a corner at {1, 0} in the middle of a
    // straight side, which must not cause a split.
    const Case cases[] = {
        {"L shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 5.0f, 2},
        {"clockwise L", {{0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}, {0, 0}}, 5.0f, 2},
        {"16 corners, convex", Circle(16, 2.0f), 16.0f * 0.5f * 4.0f * std::sin(2.0f * Mathf::PI / 16.0f), 3},
        {"comb of 12 teeth", Comb(12), 24.0f + 12.0f * 2.0f, 12},
        {"straight-through corners dropped", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 4.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColliderShapes local;
        local.polygons.push_back(c.points);
        BuiltShapes built;
        std::string error, warning;
        ASSERT_TRUE(BuildShapes(local, Affine2D{}, true, built, error, warning)) << error;
        EXPECT_TRUE(warning.empty()) << warning;
        // This is only a lower bound, because a split into more parts is still correct as long as
        // the checks below hold.
        EXPECT_GE(built.polygons.size(), c.minParts);
        float total = 0.0f;
        for (const auto& part : built.polygons) {
            EXPECT_LE(part.m_count, b2_maxPolygonVertices);
            EXPECT_TRUE(part.Validate()) << "convex";
            total += PolygonArea(part);
        }
        // Gaps between the parts would make the sum too small and overlaps would make it too
        // large. The tolerance scales with the area.
        EXPECT_NEAR(total, c.area, 1e-3f * c.area);
    }
}

TEST(ShapeBuilder, ASelfCrossingPolygonFallsBackToItsHull) {
    ColliderShapes local;
    local.polygons.push_back({{0, 0}, {4, 0}, {1, 3}, {4, 2}});  // two edges cross at (8/3, 4/3)
    BuiltShapes built;
    std::string error, warning;
    // Falling back to the hull counts as success and is reported as a warning, not as an error.
    ASSERT_TRUE(BuildShapes(local, Affine2D{}, false, built, error, warning));
    EXPECT_EQ(warning, "the polygon crosses itself; its convex hull is used");
    ASSERT_EQ(built.polygons.size(), 1u);
    // The hull is (0,0), (4,0), (4,2), (1,3). The shoelace sum is 8 + 10 = 18, and half of that is
    // 9.
    EXPECT_NEAR(PolygonArea(built.polygons[0]), 9.0f, 1e-4f);
}

TEST_F(PhysicsTest, AConcavePolygonLetsARayIntoItsNotch) {
    GameObject* cup = Object("Cup", {0.0f, 0.0f});
    auto* poly = cup->AddComponent<PolygonCollider2D>();
    // A U: walls at x in [0, 1] and [3, 4], floor up to y = 1.
    poly->SetPoints({{0, 0}, {4, 0}, {4, 4}, {3, 4}, {3, 1}, {1, 1}, {1, 4}, {0, 4}});
    EXPECT_GE(poly->shapeCount(), 2);
    // If the cup were replaced by its convex hull, this ray would stop at y = 4 instead of
    // reaching the floor of the notch.
    RaycastHit2D intoNotch = Physics2D::Raycast({2.0f, 10.0f}, {0.0f, -1.0f});
    ASSERT_TRUE(intoNotch);
    EXPECT_NEAR(intoNotch.point.y, 1.0f, 0.02f);
    RaycastHit2D onWall = Physics2D::Raycast({0.5f, 10.0f}, {0.0f, -1.0f});
    ASSERT_TRUE(onWall);
    EXPECT_NEAR(onWall.point.y, 4.0f, 0.02f);
}

TEST_F(PhysicsTest, ShapesFollowOffsetScaleAndLaterChanges) {
    GameObject* go = Object("Thing", {10.0f, 0.0f});
    // The scale applies to the offset and the radius alike: 1 becomes 2, which puts the centre at
    // 12, and the default radius doubles to 1.
    go->transform()->SetLocalScale({2.0f, 2.0f, 1.0f});
    auto* circle = go->AddComponent<CircleCollider2D>();
    circle->SetOffset({1.0f, 0.0f});  // world centre at 12, radius 1
    // Casts to the right along y = 0 and gives the x of the first hit, or -1 on a miss, a value
    // none of the checks expect.
    auto edgeOf = [](float fromX) {
        RaycastHit2D h = Physics2D::Raycast({fromX, 0.0f}, {1.0f, 0.0f});
        return h ? h.point.x : -1.0f;
    };
    EXPECT_NEAR(edgeOf(0.0f), 11.0f, 0.02f);
    // The world radius is now 0.5, so the edge is at 12 - 0.5 = 11.5. No step is needed, because
    // the setter takes effect at once.
    circle->SetRadius(0.25f);
    EXPECT_NEAR(edgeOf(0.0f), 11.5f, 0.02f);
    go->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    Steps(1);  // scale is noticed when the world next steps
    // At scale 1 the centre is 10 + 1 = 11 and the radius 0.25, which gives 10.75.
    EXPECT_NEAR(edgeOf(0.0f), 10.75f, 0.02f);

    // A horizontal capsule 3 long and 1 high: round ends at x = +-1.5.
    GameObject* pill = Object("Pill", {0.0f, 20.0f});
    auto* capsule = pill->AddComponent<CapsuleCollider2D>();
    capsule->SetSize({3.0f, 1.0f});
    capsule->SetDirection(CapsuleDirection2D::Horizontal);
    EXPECT_EQ(capsule->shapeCount(), 3);
    EXPECT_NEAR(Physics2D::Raycast({-5.0f, 20.0f}, {1.0f, 0.0f}).point.x, -1.5f, 0.02f);
    // The left end is centred at x = -1 with radius 0.5. At x = -1.4 the surface is sqrt(0.25 -
    // 0.16) = 0.3 above the middle, where a square corner would give 0.5.
    EXPECT_NEAR(Physics2D::Raycast({-1.4f, 25.0f}, {0.0f, -1.0f}).point.y, 20.0f + std::sqrt(0.25f - 0.16f), 0.02f);
}

TEST_F(PhysicsTest, BadInputIsRefusedWithAMessageNamingTheObject) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        // Receives an object that already has a Rigidbody2D and sits below Level, which is why the
        // expected messages contain the path Level/Thing.
        std::function<void(GameObject*)> make;
        const char* message;
    };
    const Case cases[] = {
        {"two polygon points", [](GameObject* g) { g->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 0}}); },
         "PolygonCollider2D on Level/Thing: a polygon needs at least three points"},
        {"polygon on one line", [](GameObject* g) { g->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 1}, {2, 2}}); },
         "PolygonCollider2D on Level/Thing: the points coincide or lie on one line"},
        {"not-a-number point", [nan](GameObject* g) { g->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, nan}, {1, 1}}); },
         "PolygonCollider2D on Level/Thing: a point is not a number"},
        {"zero radius", [](GameObject* g) { g->AddComponent<CircleCollider2D>()->SetRadius(0.0f); },
         "CircleCollider2D on Level/Thing: the radius must be greater than zero"},
        {"coincident edge points", [](GameObject* g) { g->AddComponent<EdgeCollider2D>()->SetPoints({{1, 1}, {1, 1}}); },
         "EdgeCollider2D on Level/Thing: the edge points coincide"},
        {"flat box", [](GameObject* g) { g->AddComponent<BoxCollider2D>()->SetSize({0.0f, 1.0f}); },
         "BoxCollider2D on Level/Thing: the size must be greater than zero on both axes"},
        {"flattened by scale",
         [](GameObject* g) {
             // The box's own size is valid here and only the scale flattens it, so the message
             // speaks of points on one line and not of the size.
             g->transform()->SetLocalScale({1.0f, 0.0f, 1.0f});
             g->AddComponent<BoxCollider2D>();
         },
         "BoxCollider2D on Level/Thing: the points coincide or lie on one line"},
        {"negative density", [](GameObject* g) { g->AddComponent<BoxCollider2D>()->SetDensity(-1.0f); },
         "BoxCollider2D on Level/Thing: the density must be a number of zero or more"},
    };
    GameObject* level = Object("Level", {0.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the error count below from including messages of
        // earlier cases.
        LogCapture log;
        GameObject* thing = GameObject::Create("Thing", level->transform());
        thing->AddComponent<Rigidbody2D>();
        c.make(thing);
        EXPECT_TRUE(log.Contains(c.message)) << (log.Lines().empty() ? "(no log)" : log.Lines().back().text);
        EXPECT_TRUE(log.Contains("the collider is left out of the simulation"));
        EXPECT_EQ(thing->GetComponent<Collider2D>()->shapeCount(), 0);
        // Stepping several times also shows that the error is not logged again on every step.
        Steps(3);  // nothing of it reached the solver
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "said once";
        DestroyImmediate(thing);
    }
}

TEST_F(PhysicsTest, AFixedShapeJoinsTheSimulation) {
    Collider2D* ground = StaticBox("Ground", {0.0f, -0.5f}, {10.0f, 1.0f});
    GameObject* go = Object("Ball", {0.0f, 2.0f});
    go->AddComponent<Rigidbody2D>();
    auto* circle = go->AddComponent<CircleCollider2D>();
    // The ground's top is at y = 0. Without a shape the ball has nothing to collide with and falls
    // past it.
    circle->SetRadius(0.0f);
    Steps(40);
    EXPECT_LT(go->transform()->position().y, 0.0f) << "nothing to stand on with";
    go->transform()->SetPosition(Vector3{0.0f, 2.0f, 0.0f});
    // The speed gained in the fall has to be cleared too, otherwise the ball would start again
    // from y = 2 already moving fast.
    go->GetComponent<Rigidbody2D>()->SetVelocity({});
    circle->SetRadius(0.5f);
    EXPECT_EQ(circle->shapeCount(), 1);
    Steps(60);
    // A ball of radius 0.5 resting on a surface at y = 0 has its centre at 0.5.
    EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.02f);
    EXPECT_TRUE(circle->IsTouching(ground));
}

TEST_F(PhysicsTest, BadBodyAndJointValuesAreRefused) {
    const float nan = std::nanf("");
    LogCapture log;
    Rigidbody2D* ball = Ball("Ball", {0.0f, 0.0f});
    ball->SetVelocity({nan, 0.0f});
    ball->AddForce({0.0f, nan});
    ball->SetMass(-2.0f);
    // This value goes in through the transform and not through the body, so the body has to reject
    // it when it takes over the object's position. Its own position stays finite.
    ball->transform()->SetPosition(Vector3{nan, 0.0f, 0.0f});
    Steps(2);
    EXPECT_TRUE(log.Contains("Rigidbody2D on Ball: the velocity is not a number; it is ignored"));
    EXPECT_TRUE(log.Contains("Rigidbody2D on Ball: the force is not a number; it is ignored"));
    EXPECT_TRUE(log.Contains("Rigidbody2D on Ball: the mass must be greater than zero"));
    EXPECT_TRUE(log.Contains("Rigidbody2D on Ball: the object's position or rotation is not a number"));
    EXPECT_TRUE(std::isfinite(ball->position().x));
    // A refused mass leaves the previous value of 1 in place.
    EXPECT_FLOAT_EQ(ball->mass(), 1.0f);

    GameObject* loose = Object("Loose", {0.0f, 5.0f});
    auto* noBody = loose->AddComponent<WheelJoint2D>();
    GameObject* lonely = Object("Lonely", {0.0f, 8.0f});
    lonely->AddComponent<Rigidbody2D>();
    auto* noConnection = lonely->AddComponent<WheelJoint2D>();
    GameObject* crooked = Object("Crooked", {5.0f, 8.0f});
    crooked->AddComponent<Rigidbody2D>();
    auto* hinge = crooked->AddComponent<HingeJoint2D>();
    // Only the limits are wrong on this joint, as it has a body and a connection. It must
    // therefore still become active, unlike the two wheel joints, which each lack something they
    // need.
    hinge->SetLimits({40.0f, -40.0f});
    hinge->SetConnectedBody(ball);
    Steps(2);
    EXPECT_TRUE(log.Contains("WheelJoint2D on Loose: needs a Rigidbody2D on its own object; the joint does nothing"));
    EXPECT_TRUE(log.Contains("WheelJoint2D on Lonely: has no connected body; the joint does nothing"));
    EXPECT_TRUE(log.Contains("HingeJoint2D on Crooked: the lower limit is above the upper one"));
    EXPECT_FALSE(noBody->isActive());
    EXPECT_FALSE(noConnection->isActive());
    EXPECT_TRUE(hinge->isActive()) << "the refused limits were not taken";
}
