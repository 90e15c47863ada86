#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/object/GameObject.h"
#include "engine/object/ObjectHost.h"
#include "engine/object/Scene.h"
#include "engine/routine/Routine.h"

namespace engine {

class EngineSystem;
class AsyncOperation;
struct RoutineState;

// The engine's world: scenes, the lifecycle of objects and components, the behaviour loops, routines,
// deferred destruction and scene loads, and the order of one frame. One instance per process; it is the
// objects' host.
class Runtime final : public ObjectHost {
public:
    static Runtime& Get();

    // One frame, in the documented order, with the given unscaled step in seconds.
    void RunFrame(float unscaledDeltaTime);

    // Tears down every scene, object, routine and pending operation, and resets time (tests, exit).
    void Reset();

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // The scene layer's hooks, set by the scene manager on its first use: told when a scene has become active
    // (its objects awake and enabled, before their Start) and when the runtime resets.
    void SetSceneHooks(std::function<void(Scene*)> activated, std::function<void()> reset);

    // Scenes -----------------------------------------------------------------------------------------
    Scene* activeScene() override;
    Scene* dontDestroyOnLoadScene() override;
    std::vector<Scene*> scenes() override;
    // Makes a new empty active scene, unloading the current one (tests and tools).
    Scene* CreateEmptyScene(const std::string& name);
    // Unloads the active scene (except survivors) and makes the given roots the new active scene, then wakes
    // them and sends the scene-loaded notification.
    Scene* ActivateScene(const std::string& name, const std::string& path,
                         std::vector<std::unique_ptr<GameObject>> roots);

    // Objects ----------------------------------------------------------------------------------------
    GameObject* AddRoot(std::unique_ptr<GameObject> object, Scene* scene = nullptr) override;
    GameObject* Instantiate(const GameObject& original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation);
    // Copies a hierarchy without adding it to any scene (templates, tools).
    std::unique_ptr<GameObject> CloneDetached(const GameObject& original);
    void Destroy(Object* object, float delay);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject* object);

    // The host's hooks, called by GameObject, Transform and Behaviour.
    void OnComponentAdded(Component* component) override;
    void OnActiveChanged(GameObject* object) override;
    void OnParentChanged(GameObject* object) override;
    void OnEnabledChanged(Behaviour* behaviour) override;

    // Routines ---------------------------------------------------------------------------------------
    RoutineHandle StartRoutine(Behaviour* owner, Routine routine) override;
    void StopRoutine(const RoutineHandle& handle) override;
    void StopAllRoutines(Behaviour* owner) override;
    size_t liveRoutineCount() const;

    // Deferred work run at the end of the frame (scene loads use it).
    void AtEndOfFrame(std::function<void()> work);

    // Frame phase, for code that must not run inside some phases.
    bool inFrame() const { return inFrame_; }

    // Counters for tests and benchmarks.
    size_t updateListSize() const;
    // Scaled time not yet spent on fixed steps; a recorded run keeps it so its replay steps the same.
    double fixedAccumulator() const;
    void SetFixedAccumulator(double seconds);

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    bool inFrame_ = false;
};

// Object helpers in the game's vocabulary -------------------------------------------------------------

// Deferred to the end of the frame (or after delay seconds of game time).
void Destroy(Object* object, float delay = 0.0f);
// Immediate; for tools and baking, not for game code.
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(GameObject* object);
// Deep copy of a live object or prefab template; references inside the copied hierarchy are remapped.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// Copies the component's object and returns the copy of the component.
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr) requires std::is_base_of_v<Component, T> {
    if (!original) return nullptr;
    GameObject* copy = Instantiate(original->gameObject(), parent);
    if (!copy) return nullptr;
    // The copy keeps component order, so the same index finds the same component.
    const auto& src = original->gameObject()->components();
    for (size_t i = 0; i < src.size(); ++i) {
        if (src[i].get() == original && i < copy->components().size()) {
            return dynamic_cast<T*>(copy->components()[i].get());
        }
    }
    return nullptr;
}
template <class T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr)
    requires std::is_base_of_v<Component, T> {
    T* copy = Instantiate(original, parent);
    if (copy) {
        copy->transform()->SetPosition(position);
        copy->transform()->SetRotation(rotation);
    }
    return copy;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    ForEachGameObject(
        [&](GameObject* g) {
            if (found) return;
            for (auto& c : g->components()) {
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isMarkedForDestroy()) {
                    found = t;
                    return;
                }
            }
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    ForEachGameObject(
        [&](GameObject* g) {
            for (auto& c : g->components()) {
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isMarkedForDestroy()) out.push_back(t);
            }
        },
        includeInactive);
    return out;
}

}  // namespace engine
