/*
 * Declares the link from a component to its game object and the lookups that go through it. The
 * lookup templates are defined in GameObject.h, so code that calls them must include that header.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

class GameObject;
class Transform;

// Base of everything attached to a game object.
class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    // The lookups dereference gameObject_ without a null test, so the component must already be
    // attached.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    virtual bool isBehaviour() const { return false; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend struct ObjectAccess;
    // Not owned; the game object sets it when it takes the component in.
    GameObject* gameObject_ = nullptr;
};

}  // namespace engine
