#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

// What a collider is made of, in its object's own plane (offset applied; scale, pose and parents not).
// The physics world maps the pieces into their body's frame, checks them and splits polygons into the
// convex parts the solver accepts.
struct ColliderShapes {
    struct Circle {
        Vector2 center;
        float radius = 0.0f;
    };
    std::vector<Circle> circles;
    // Simple polygons in either winding; concave ones are fine.
    std::vector<std::vector<Vector2>> polygons;
    // An open polyline, solid from both sides.
    std::vector<Vector2> chain;
    // Closed outlines, each counter-clockwise around solid ground (clockwise around a hole): solid from
    // the outside only, with no seam at any corner (tile outlines).
    std::vector<std::vector<Vector2>> loops;
    // Stretches of such outlines, one-sided like loops (solid on the left of their direction), each with the
    // outline's points just before and after it: pieces that meet end to end roll as smoothly as one loop.
    // A closed piece is a whole loop. Pieces carry a group so that a collider can remake some without the
    // rest (a tile map repaints one chunk).
    struct Piece {
        std::vector<Vector2> points;
        Vector2 before, after;
        bool closed = false;
        uint64_t group = 0;
    };
    std::vector<Piece> pieces;
};

}  // namespace engine
