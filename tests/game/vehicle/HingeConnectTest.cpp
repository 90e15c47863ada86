/*
 * Checks how HingeConnect places a piece between two connections. The tests build anchors and a
 * piece, run a frame, and compare where the piece's two local points land in the world. The
 * expected pose puts the piece midway along the line from anchor A to anchor B, turned to that
 * line plus the rotation offset. Two further tests cover turning a piece about a local point and
 * the error logged when connections are missing.
 */
#include "game/vehicle/HingeConnect.h"

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "VehicleFixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

class HingeConnectTest : public vehicle_test::VehicleTest {
protected:
    engine::Transform* Anchor(const char* name, Vector2 at, float degrees = 0.0f, float scale = 1.0f) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->transform()->SetPosition({at.x, at.y, 0});
        o->transform()->SetRotation(engine::Quaternion::AngleZ(degrees));
        o->transform()->SetLocalScale({scale, scale, 1});
        return o->transform();
    }
    HingeConnect* Piece(engine::Transform* a, engine::Transform* b, Vector2 pointA, Vector2 pointB,
                        Vector2 anchorA = {}, Vector2 anchorB = {}, float rotationOffset = 0.0f) {
        engine::GameObject* o = engine::GameObject::Create("Piece");
        // Left somewhere else on purpose: nothing of the previous pose may carry over.
        o->transform()->SetPosition({7, -3, 0});
        o->transform()->SetRotation(engine::Quaternion::AngleZ(33));
        auto* h = o->AddComponent<HingeConnect>();
        h->connectionA = a;
        h->connectionB = b;
        h->pointA = pointA;
        h->pointB = pointB;
        h->anchorA = anchorA;
        h->anchorB = anchorB;
        h->rotationOffset = rotationOffset;
        return h;
    }
    // Goes through the piece's transform, so the result reflects its position and rotation after
    // the frame.
    static Vector2 World(const HingeConnect* h, Vector2 local) {
        Vector3 p = h->transform()->TransformPoint({local.x, local.y, 0});
        return {p.x, p.y};
    }
    static float Angle(const HingeConnect* h) { return engine::Mathf::DeltaAngle(0, h->transform()->eulerAngles().z); }
};

TEST_F(HingeConnectTest, SpansTheGapCentredBetweenTheAnchors) {
    struct Case {
        const char* what;
        Vector2 a, b;              // connection positions
        float angleA;              // connection A's rotation
        Vector2 anchorA;
        float rotationOffset;
        Vector2 expectA, expectB;  // where the piece's points land
        float expectAngle;
    };
    // The piece is 2 long. In the first row the gap is 4, which leaves (4 - 2) / 2 = 1 at either
    // end, so the points land at x = 1 and 3. In the third row anchor (1, 0) turned by 90 degrees
    // becomes (0, 1), again a gap of 4, giving y = 2 and 4. Coinciding anchors have no direction,
    // so the angle is the offset alone and point A stays on the anchor; point B is 2 away at 30
    // degrees.
    const Case cases[] = {
        {"along +x", {0, 0}, {4, 0}, 0, {0, 0}, 0, {1, 0}, {3, 0}, 0},
        {"along +y", {0, 0}, {0, 4}, 0, {0, 0}, 0, {0, 1}, {0, 3}, 90},
        {"anchor turned with its connection", {0, 0}, {0, 5}, 90, {1, 0}, 0, {0, 2}, {0, 4}, 90},
        {"rotation offset added", {0, 0}, {4, 0}, 0, {0, 0}, 180, {1, 0}, {-1, 0}, 180},
        {"coinciding anchors", {2, 2}, {2, 2}, 0, {0, 0}, 30, {2, 2}, {2 + 1.7320508f, 3}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Connection A is scaled by 2 and the expected values ignore it: a scaled anchor in the
        // third row would sit at (0, 2) and not at (0, 1).
        HingeConnect* h = Piece(Anchor("A", c.a, c.angleA, 2.0f), Anchor("B", c.b), {0, 0}, {2, 0}, c.anchorA, {}, c.rotationOffset);
        Frames(1);
        Vector2 pa = World(h, h->pointA), pb = World(h, h->pointB);
        EXPECT_NEAR(pa.x, c.expectA.x, 1e-4f);
        EXPECT_NEAR(pa.y, c.expectA.y, 1e-4f);
        EXPECT_NEAR(pb.x, c.expectB.x, 1e-4f);
        EXPECT_NEAR(pb.y, c.expectB.y, 1e-4f);
        // Compared as a wrapped difference, so 180 and -180 count as the same angle.
        EXPECT_NEAR(engine::Mathf::DeltaAngle(c.expectAngle, Angle(h)), 0.0f, 1e-3f);
    }
}

TEST_F(HingeConnectTest, PointAOffTheOriginLandsOnItsTarget) {
    // A piece whose point A is not its origin: the origin moves so that point A lands at PA + 1.
    HingeConnect* h = Piece(Anchor("A", {10, 0}), Anchor("B", {10, 4}), {-1, 0}, {1, 0});
    // The gap is 4 and the points are 2 apart, so point A lands at y = 1, point B at y = 3 and the
    // origin at y = 2.
    Frames(1);
    Vector2 pa = World(h, h->pointA), pb = World(h, h->pointB);
    EXPECT_NEAR(pa.x, 10, 1e-4f);
    EXPECT_NEAR(pa.y, 1, 1e-4f);
    EXPECT_NEAR(pb.x, 10, 1e-4f);
    EXPECT_NEAR(pb.y, 3, 1e-4f);
}

TEST_F(HingeConnectTest, FollowsItsConnectionsEveryFrame) {
    engine::Transform* b = Anchor("B", {4, 0});
    HingeConnect* h = Piece(Anchor("A", {0, 0}), b, {0, 0}, {2, 0});
    Frames(1);
    // B moves to the other side of A, so the piece has to turn round to 180 degrees and point A
    // changes from x = 1 to x = -1.
    b->SetPosition({-4, 0, 0});
    Frames(1);
    EXPECT_NEAR(World(h, h->pointA).x, -1, 1e-4f);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(180, Angle(h)), 0.0f, 1e-3f);
}

TEST_F(HingeConnectTest, RotateObjectWithAnchorKeepsTheAnchorInPlace) {
    engine::GameObject* o = engine::GameObject::Create("Piece");
    o->transform()->SetPosition({2, 1, 0});
    o->transform()->SetRotation(engine::Quaternion::AngleZ(30));
    auto* h = o->AddComponent<HingeConnect>();
    Vector2 anchor{1.5f, -0.5f};
    Vector2 before = World(h, anchor);
    // Called directly with no frame run, so only this call can have moved the piece. The anchor is
    // in local coordinates and the angle is added to the present one: 30 + 45 = 75.
    h->RotateObjectWithAnchor(anchor, 45);
    Vector2 after = World(h, anchor);
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
    EXPECT_NEAR(Angle(h), 75, 1e-3f);
}

TEST_F(HingeConnectTest, MissingConnectionsAreReportedOnce) {
    engine::GameObject* o = engine::GameObject::Create("Neck");
    o->AddComponent<HingeConnect>();
    engine::LogCapture log;
    // Three frames with both connections unset must give one error in total, not one per frame.
    Frames(3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("HingeConnect on Neck"));
}

}  // namespace
