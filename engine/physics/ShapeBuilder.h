#pragma once
// Turns collider pieces into shapes Box2D accepts without tripping its assertions: points welded, polygons
// made convex with at most b2_maxPolygonVertices corners, chains without coincident neighbours.
#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/PhysicsMath.h"

namespace engine {

struct BuiltShapes {
    std::vector<b2CircleShape> circles;
    std::vector<b2PolygonShape> polygons;
    // Each polyline becomes two one-sided chains facing opposite ways, so it is solid from both sides and
    // still smooth across its joints.
    std::vector<std::vector<b2Vec2>> chains;
    // Closed one-sided loops, solid on the outside of their counter-clockwise turn.
    std::vector<std::vector<b2Vec2>> loops;
    // One-sided stretches of outlines with their ghost neighbours (or whole loops when closed).
    struct Piece {
        std::vector<b2Vec2> points;
        b2Vec2 before{0.0f, 0.0f}, after{0.0f, 0.0f};
        bool closed = false;
        uint64_t group = 0;
    };
    std::vector<Piece> pieces;
};

// Maps local pieces through toBody and checks them. On failure returns false with a reason fit for a
// message; a warning (the polygon crosses itself, ...) may be set even when it succeeds.
bool BuildShapes(const ColliderShapes& local, const Affine2D& toBody, bool dynamicBody, BuiltShapes& out,
                 std::string& error, std::string& warning);

namespace shapes {

float SignedArea(const std::vector<Vector2>& ring);
// Strictly convex hull, counter-clockwise.
std::vector<Vector2> ConvexHull(std::vector<Vector2> points);
// Welds neighbours, drops a closing duplicate and straight-through corners. Returns the remaining count.
size_t CleanRing(std::vector<Vector2>& ring);
// Convex counter-clockwise parts of a simple polygon, each with 3 to b2_maxPolygonVertices corners.
// False when the polygon crosses itself (no ear found).
bool DecomposeConvex(const std::vector<Vector2>& ring, std::vector<std::vector<Vector2>>& parts);
// Replaces points by their hull when Box2D can take it as one polygon (3..8 corners, real area).
bool MakeSafeConvex(std::vector<Vector2>& points);

}  // namespace shapes

}  // namespace engine
