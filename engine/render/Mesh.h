#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {

// Triangles with texture coordinates and optional colours: terrain strips, filled polygons, background quads.
// A data asset ({"type": "Mesh", "vertices": [[x, y, z]…], "uv": [[u, v]…], "colors": […], "triangles": […]})
// or built in code. Texture coordinates outside 0..1 repeat the texture.
class Mesh : public Asset {
public:
    Mesh() = default;
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<int>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    void SetVertices(std::vector<Vector3> vertices);
    void SetVertices(const std::vector<Vector2>& vertices);
    // Only channel 0 exists; other channels are ignored.
    void SetUVs(int channel, std::vector<Vector2> uvs);
    void SetColors(std::vector<Color> colors);
    void SetTriangles(std::vector<int> triangles);
    void Clear();

    // Local rectangle (xMin, yMin, xMax, yMax) of the vertices.
    Vector4 bounds() const;
    uint64_t version() const { return version_; }

    static void Reflect(TypeBuilder<Mesh>& t);
    void OnLoaded() override { ++version_; }

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<int> triangles_;
    uint64_t version_ = 1;
    mutable uint64_t boundsVersion_ = 0;
    mutable Vector4 bounds_{};
};

}  // namespace engine
