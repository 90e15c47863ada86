#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

// One stretch of drivable ground, authored as its surface line: at creation it fits the object's edge
// collider to the line and draws the ground below it (a textured fill down to `bottom`) with a strip of
// grass along the top. With `smooth` the authored points are control points of a curve through them, cut
// into pieces of about `step`; otherwise they are the corners. Drawn in runs of `segmentsPerMesh`
// segments, so that the camera only draws the runs it sees.
class TerrainPiece : public engine::Behaviour {
public:
    std::vector<engine::Vector2> points{{-10.0f, 0.0f}, {10.0f, 0.0f}};
    bool smooth = false;
    float step = 1.0f;
    float bottom = -30.0f;
    std::shared_ptr<engine::Material> fillMaterial;
    std::shared_ptr<engine::Material> grassMaterial;
    float fillTile = 2.56f;
    float grassTile = 2.56f;
    float grassAbove = 0.22f;
    float grassBelow = 0.42f;
    int segmentsPerMesh = 24;
    std::string sortingLayerName = "Default";
    int sortingOrder = -20;

    // The surface line the collider and the drawing follow, in local coordinates.
    static std::vector<engine::Vector2> SurfaceLine(const std::vector<engine::Vector2>& points, bool smooth,
                                                    float step);
    // The fill below segments [first, last) of the line, texture coordinates in world units / tile.
    static std::shared_ptr<engine::Mesh> FillMesh(const std::vector<engine::Vector2>& line, size_t first,
                                                  size_t last, float bottom, engine::Vector2 origin, float tile);
    // The grass strip along segments [first, last): `above` over the line and `below` under it, mitred at
    // the corners; u runs with the distance along the line from its start.
    static std::shared_ptr<engine::Mesh> GrassMesh(const std::vector<engine::Vector2>& line, size_t first,
                                                   size_t last, float above, float below, float tile);

    const std::vector<engine::Vector2>& surface() const { return surface_; }

    void Awake() override;

    static void Reflect(engine::TypeBuilder<TerrainPiece>& t);

private:
    void Build();

    std::vector<engine::Vector2> surface_;
};
