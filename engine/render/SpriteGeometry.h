#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

class Sprite;

// Triangles in some local space with texture coordinates: what a sprite turns into before it is placed.
struct Mesh2D {
    std::vector<Vector2> positions;
    std::vector<Vector2> uvs;
    std::vector<int> indices;

    void Clear() {
        positions.clear();
        uvs.clear();
        indices.clear();
    }
    // Axis-aligned piece: rect (xMin, yMin, xMax, yMax) with texture rect uv (same order).
    void AddQuad(Vector4 rect, Vector4 uv);
    // Any convex polygon, as a fan.
    void AddPolygon(const Vector2* positions, const Vector2* uvs, int count);
};

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// The ways a sprite covers a rectangle. pixelSize converts the sprite's own pixels into the rectangle's
// units (border widths and tile sizes): 1 / pixelsPerUnit for world sprites, the canvas scale for the UI.
namespace SpriteGeometry {
// The whole sprite stretched over rect (xMin, yMin, xMax, yMax).
void Simple(const Sprite& sprite, Vector4 rect, Mesh2D& out);
// Corners keep their size, edges stretch one way, the centre both ways (9-slicing).
void Sliced(const Sprite& sprite, Vector4 rect, float pixelSize, bool fillCenter, Mesh2D& out);
// The sprite (or, with borders, its centre) repeated at its own size; the last row and column are cut.
void Tiled(const Sprite& sprite, Vector4 rect, float pixelSize, Mesh2D& out);
// Part of the sprite shown, as fill bars and round timers do. origin picks the starting side or corner
// (Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial90: the corner 0 bottom-left, 1 top-left,
// 2 top-right, 3 bottom-right; Radial180: 0 bottom, 1 left, 2 top, 3 right; Radial360: 0 bottom, 1 right, 2 top, 3 left).
void Filled(const Sprite& sprite, Vector4 rect, FillMethod method, int origin, float amount, bool clockwise,
            Mesh2D& out);
}  // namespace SpriteGeometry

}  // namespace engine
