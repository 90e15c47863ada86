/*
 * Builds, searches and changes the tree of game objects. Each object owns its children and
 * components, while parent and scene pointers only point back. The transform always sits in
 * component slot 0, which construction, replacement and destruction all keep to. Searches walk the
 * scenes of ObjectHost parent first, and changes of activity, components or parent are written to
 * the object before the host is told.
 */
#include "engine/object/GameObject.h"

#include <functional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/object/ObjectHost.h"
#include "engine/object/Scene.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

namespace {
void Visit(GameObject* g, const std::function<void(GameObject*)>& visit, bool includeInactive) {
    if (!includeInactive && !g->activeInHierarchy()) return;
    // A released life token means the object is already being torn down, so its whole subtree is
    // skipped.
    if (!g->lifeToken()->object) return;
    visit(g);
    // The index and the fresh size on each pass let the callback append children without
    // invalidating the loop.
    for (size_t i = 0; i < g->children().size(); ++i) Visit(g->children()[i].get(), visit, includeInactive);
}
}  // namespace

void ForEachGameObject(const std::function<void(GameObject*)>& visit, bool includeInactive) {
    for (Scene* scene : ObjectHost::Get().scenes()) {
        for (size_t i = 0; i < scene->roots().size(); ++i) Visit(scene->roots()[i].get(), visit, includeInactive);
    }
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    // Set by hand because AttachComponent expects an existing transform to copy from when it
    // receives one.
    t->gameObject_ = this;
    t->SetTypeInfo(TypeRegistry::Find(typeid(Transform)));
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components, each cutting its references as it goes.
    children_.clear();
    while (components_.size() > 1) components_.pop_back();
    // Only the transform is left in slot 0, so the other components were destroyed while it still
    // existed.
    components_.clear();
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    auto go = std::make_unique<GameObject>(name);
    GameObject* raw = go.get();
    ObjectHost::Get().AddRoot(std::move(go));
    // The object becomes a root first, which hands over ownership, and then moves under the parent
    // through the raw pointer.
    if (parent) raw->transform()->SetParent(parent, false);
    return raw;
}

namespace {
GameObject* FindPath(const std::vector<std::unique_ptr<GameObject>>& roots, const std::string& path) {
    size_t slash = path.find('/');
    // Without a slash this takes the whole string. "HUD/Accelerate" gives the head "HUD" and
    // leaves "Accelerate" for the transform's Find; if that fails, the loop goes on to other roots
    // of the same name.
    std::string head = path.substr(0, slash);
    for (auto& root : roots) {
        if (root->name() != head || !root->activeInHierarchy()) continue;
        if (slash == std::string::npos) return root.get();
        if (Transform* t = root->transform()->Find(path.substr(slash + 1))) {
            if (t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
    }
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(const std::string& nameOrPath) {
    bool isPath = nameOrPath.find('/') != std::string::npos;
    for (Scene* scene : ObjectHost::Get().scenes()) {
        if (isPath) {
            if (GameObject* g = FindPath(scene->roots(), nameOrPath)) return g;
        }
    }
    // A text with a slash is treated only as a path and is never compared with plain object names.
    if (isPath) return nullptr;
    GameObject* found = nullptr;
    ForEachGameObject([&](GameObject* g) {
        // The walk can't stop early, so the test on found keeps the first match.
        if (!found && g->name() == nameOrPath) found = g;
    });
    return found;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    ForEachGameObject([&](GameObject* g) {
        if (!found && g->tag() == tag && !g->isMarkedForDestroy()) found = g;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    ForEachGameObject([&](GameObject* g) {
        if (g->tag() == tag && !g->isMarkedForDestroy()) out.push_back(g);
    });
    return out;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Only the object's own flag changes here; activeInHierarchy_ is left alone.
    activeSelf_ = active;
    ObjectHost::Get().OnActiveChanged(this);
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return p;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, std::type_index type) {
    component->gameObject_ = this;
    // A type set by the TypeInfo overload of AddComponent is kept; otherwise it is looked up from
    // the C++ type.
    if (!component->type()) component->SetTypeInfo(TypeRegistry::Find(type));
    Component* raw = component.get();
    if (auto* t = dynamic_cast<Transform*>(raw)) {
        // A rect transform replaces the plain one and keeps its place, pose and children.
        t->CopyLocalFrom(*transform_);
        // This frees the old transform, so the copy above must come first and earlier raw pointers
        // to it become invalid.
        components_[0] = std::move(component);
        transform_ = t;
        return;
    }
    components_.push_back(std::move(component));
    ObjectHost::Get().OnComponentAdded(raw);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create || !type.isComponent) {
        Log::Error("AddComponent: " + type.name + " is not a component type");
        return nullptr;
    }
    Object* made = type.create();
    auto* component = dynamic_cast<Component*>(made);
    if (!component) {
        // Nothing owns the new object yet, so it has to be deleted by hand on this path.
        delete made;
        return nullptr;
    }
    component->SetTypeInfo(&type);
    AttachComponent(std::unique_ptr<Component>(component), type.typeIndex);
    return component;
}

void GameObject::AdoptDetachedChild(std::unique_ptr<GameObject> child) {
    // A refused child is destroyed, because the by-value pointer still owns it on return.
    if (!child || child->parent_ || child->scene_) return;
    child->parent_ = this;
    GameObject* raw = child.get();
    children_.push_back(std::move(child));
    if (scene_) {
        // The whole subtree gets the scene before the host hears of the new parent. With no scene
        // here, this waits until an ancestor is adopted into one.
        std::function<void(GameObject*)> setScene = [&](GameObject* g) {
            g->scene_ = scene_;
            for (auto& c : g->children_) setScene(c.get());
        };
        setScene(raw);
        ObjectHost::Get().OnParentChanged(raw);
    }
}

Component* GameObject::GetComponent(const TypeInfo* type) const {
    if (!type) return nullptr;
    for (const auto& c : components_) {
        // Components without type information are passed over here, unlike in the template
        // version, which uses dynamic_cast.
        if (c->type() && c->type()->IsA(type) && !c->isMarkedForDestroy()) return c.get();
    }
    return nullptr;
}

Component* GameObject::GetComponentByTypeName(const std::string& typeName) const {
    return GetComponent(TypeRegistry::Find(typeName));
}

}  // namespace engine
