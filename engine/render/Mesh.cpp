/*
 * Stores triangle geometry and computes its bounding rectangle on demand. Each setter that stores
 * data, and Clear, raises version_; bounds() compares that number with the one it last computed
 * for, so edits stay cheap and the vertices are walked once for a run of edits. Code that changes
 * the vectors in any other way must raise version_ too, as OnLoaded does.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/reflect/Reflect.h"

namespace engine {

Mesh::Mesh(const Mesh& other)
    : Asset(), vertices_(other.vertices_), uv_(other.uv_), colors_(other.colors_), triangles_(other.triangles_) {
    SetName(other.name());
}

void Mesh::SetVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    ++version_;
}
void Mesh::SetVertices(const std::vector<Vector2>& v) {
    vertices_.assign(v.begin(), v.end());
    ++version_;
}
void Mesh::SetUVs(int channel, std::vector<Vector2> uvs) {
    if (channel != 0) return;
    uv_ = std::move(uvs);
    ++version_;
}
void Mesh::SetColors(std::vector<Color> c) {
    colors_ = std::move(c);
    ++version_;
}
void Mesh::SetTriangles(std::vector<int> t) {
    triangles_ = std::move(t);
    ++version_;
}
void Mesh::Clear() {
    vertices_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    ++version_;
}

Vector4 Mesh::bounds() const {
    // boundsVersion_ starts at 0 and version_ at 1, so the first call computes, on a copied mesh
    // too.
    if (boundsVersion_ != version_) {
        boundsVersion_ = version_;
        if (vertices_.empty()) {
            bounds_ = {};
        } else {
            bounds_ = {vertices_[0].x, vertices_[0].y, vertices_[0].x, vertices_[0].y};
            for (const Vector3& v : vertices_) {
                bounds_.x = std::min(bounds_.x, v.x);
                bounds_.y = std::min(bounds_.y, v.y);
                bounds_.z = std::max(bounds_.z, v.x);
                bounds_.w = std::max(bounds_.w, v.y);
            }
        }
    }
    return bounds_;
}

void Mesh::Reflect(TypeBuilder<Mesh>& t) {
    t.Field("vertices", &Mesh::vertices_)
        .Field("uv", &Mesh::uv_)
        .Field("colors", &Mesh::colors_)
        .Field("triangles", &Mesh::triangles_);
}

}  // namespace engine
