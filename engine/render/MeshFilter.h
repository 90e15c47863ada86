#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/render/Mesh.h"

namespace engine {

// Holds the mesh a MeshRenderer on the same object draws. `mesh()` gives this filter its own copy on first
// use (changing it leaves the shared asset alone); `sharedMesh()` is the shared one.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    Mesh* mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh);
    const Mesh* drawMesh() const { return mesh_.get(); }

    static void Reflect(TypeBuilder<MeshFilter>& t);

private:
    std::shared_ptr<Mesh> mesh_;
    bool ownsMesh_ = false;
};

}  // namespace engine
