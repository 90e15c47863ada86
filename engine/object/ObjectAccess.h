#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"

namespace engine {

// The one door to the engine-private state of objects, components, behaviours and scenes. Only the parts that
// run the object lifecycle use it: the runtime (loops, activation, destruction, scenes) and the cloner. Game
// code goes through the public operations, which keep the lifecycle calls in order.
struct ObjectAccess {
    // Object
    static bool& markedForDestroy(Object& o) { return o.markedForDestroy_; }
    static void ReleaseToken(Object& o) { o.ReleaseToken(); }

    // Behaviour: where it stands in its lifecycle and in the runtime's loops.
    static bool& enabled(Behaviour& b) { return b.enabled_; }
    static bool& awoken(Behaviour& b) { return b.awoken_; }
    static bool& started(Behaviour& b) { return b.started_; }
    static bool& enabledCalled(Behaviour& b) { return b.enabledCalled_; }
    static bool& startQueued(Behaviour& b) { return b.startQueued_; }
    static bool& destroyCalled(Behaviour& b) { return b.destroyCalled_; }
    static int& updateSlot(Behaviour& b) { return b.updateSlot_; }
    static int& fixedSlot(Behaviour& b) { return b.fixedSlot_; }
    static int& lateSlot(Behaviour& b) { return b.lateSlot_; }
    static std::vector<std::weak_ptr<RoutineState>>& routines(Behaviour& b) { return b.routines_; }

    // GameObject: its place in the hierarchy and its scene.
    static std::string& name(GameObject& g) { return g.name_; }
    static std::string& tag(GameObject& g) { return g.tag_; }
    static int& layer(GameObject& g) { return g.layer_; }
    static bool& activeSelf(GameObject& g) { return g.activeSelf_; }
    static bool& activeInHierarchy(GameObject& g) { return g.activeInHierarchy_; }
    static Transform*& transform(GameObject& g) { return g.transform_; }
    static std::vector<std::unique_ptr<Component>>& components(GameObject& g) { return g.components_; }
    static std::vector<std::unique_ptr<GameObject>>& children(GameObject& g) { return g.children_; }
    static GameObject*& parent(GameObject& g) { return g.parent_; }
    static Scene*& scene(GameObject& g) { return g.scene_; }
    using DestroyPass = GameObject::DestroyPass;
    static DestroyPass& destroyPass(GameObject& g) { return g.destroyPass_; }

    // Scene
    static std::vector<std::unique_ptr<GameObject>>& roots(Scene& s) { return s.roots_; }
    static int& handle(Scene& s) { return s.handle_; }
    static bool& loaded(Scene& s) { return s.loaded_; }
};

}  // namespace engine
