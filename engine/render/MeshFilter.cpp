/*
 * Uses ownsMesh_ to decide whether mesh() must copy the held mesh before handing it out.
 */
#include "engine/render/MeshFilter.h"

#include "engine/reflect/Reflect.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    ownsMesh_ = false;
}

// No copy is made: mesh() returns this very object, null included.
void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    ownsMesh_ = true;
}

Mesh* MeshFilter::mesh() {
    if (!ownsMesh_) {
        mesh_ = mesh_ ? std::make_shared<Mesh>(*mesh_) : std::make_shared<Mesh>();
        ownsMesh_ = true;
    }
    return mesh_.get();
}

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) { t.Field("mesh", &MeshFilter::mesh_); }

}  // namespace engine
