#pragma once
#include <memory>

namespace engine {

class GameObject;

// Deep copies of object hierarchies, for Instantiate and for prefab templates. Each component is made anew from
// its reflected type and gets every reflected field copied; then the references that point into the copied
// hierarchy are remapped to the copies, while references out of it keep their targets. The copy is detached:
// in no scene, and no lifecycle call has been made on it yet.
std::unique_ptr<GameObject> CloneHierarchy(const GameObject& original);

}  // namespace engine
