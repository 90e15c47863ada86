#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/object/Transform.h"

namespace engine {

class Scene;
class TypeInfo;

// A named thing in a scene: tag, layer, active flag, a transform and components. Game objects own their
// children and components; the scene owns the root objects.
class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // Makes an empty object at the root of the active scene (or under parent), active.
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // A root object, or a slash-separated path from one ("HUD/Accelerate"); active objects only.
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // "Root/Child/This"
    std::string path() const;

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>();
        if constexpr (std::is_base_of_v<Behaviour, T>) component->SetCallbackFlags(CallbackFlagsOf<T>());
        T* raw = component.get();
        AttachComponent(std::move(component), typeid(T));
        return raw;
    }
    // Creates a component by its registered type (scene loading, cloning).
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isMarkedForDestroy()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isMarkedForDestroy()) out.push_back(t);
        }
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && scene_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_) {
            if (T* t = g->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    // Building detached trees (loaders, tools): takes a detached object as the last child, local pose kept.
    void AdoptDetachedChild(std::unique_ptr<GameObject> child);

    // By reflected type, including derived types.
    Component* GetComponent(const TypeInfo* type) const;
    Component* GetComponentByTypeName(const std::string& typeName) const;

private:
    friend class Transform;
    friend struct ObjectAccess;
    friend class Scene;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && scene_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (const auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
    }
    void AttachComponent(std::unique_ptr<Component> component, std::type_index type);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    // Where the object stands in the runtime's end-of-frame destroy pass while one is under way: listed to go,
    // then taken out of its owner's list; none otherwise (see DestroyQueued in Runtime.cpp).
    enum class DestroyPass : unsigned char { None, Listed, Taken };
    DestroyPass destroyPass_ = DestroyPass::None;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
