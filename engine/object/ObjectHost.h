#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Scene;

// What objects ask of the world that runs them: the lifecycle calls as they are added, activated, enabled and
// re-parented, the scenes they live in, and their routines. The runtime is the one host and defines Get();
// the object model names only this interface, so that it stands below the runtime.
class ObjectHost {
public:
    static ObjectHost& Get();

    virtual GameObject* AddRoot(std::unique_ptr<GameObject> object, Scene* scene = nullptr) = 0;
    virtual Scene* activeScene() = 0;
    virtual Scene* dontDestroyOnLoadScene() = 0;
    virtual std::vector<Scene*> scenes() = 0;

    virtual void OnComponentAdded(Component* component) = 0;
    virtual void OnActiveChanged(GameObject* object) = 0;
    virtual void OnParentChanged(GameObject* object) = 0;
    virtual void OnEnabledChanged(Behaviour* behaviour) = 0;

    virtual RoutineHandle StartRoutine(Behaviour* owner, Routine routine) = 0;
    virtual void StopRoutine(const RoutineHandle& handle) = 0;
    virtual void StopAllRoutines(Behaviour* owner) = 0;

protected:
    ~ObjectHost() = default;
};

// Every object of every loaded scene, depth first from the roots (the active ones unless includeInactive).
void ForEachGameObject(const std::function<void(GameObject*)>& visit, bool includeInactive = false);

}  // namespace engine
