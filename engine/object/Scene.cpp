/*
 * Owns the root objects of a scene and lists those not yet marked for destruction.
 */
#include "engine/object/Scene.h"

#include "engine/object/GameObject.h"

namespace engine {

// Defined here, where GameObject is a complete type, because destroying the owned roots needs its
// destructor.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_) {
        if (!r->isMarkedForDestroy()) out.push_back(r.get());
    }
    return out;
}

}  // namespace engine
