#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/animation/AnimatorStateInfo.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Animator;

// Code attached to a state of an animator controller. A controller lists them per state as
// {"type": "DestroyAfter", field: value…}; every animator playing the controller gets its own instances,
// with the authored field values.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;

    // On the first evaluation after the state was entered (by a transition or by Play).
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    // Every evaluation while the state plays.
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    // When the state is left (by a transition, at the end of a cross-fade, or by Play).
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
};

// How the controller loader makes and copies behaviours of one registered type.
struct StateMachineBehaviourType {
    const TypeInfo* info = nullptr;
    std::function<std::unique_ptr<StateMachineBehaviour>()> create;
    // The address reflected fields are relative to.
    std::function<void*(StateMachineBehaviour*)> self;

    // A new instance with the prototype's field values.
    std::unique_ptr<StateMachineBehaviour> Clone(StateMachineBehaviour& prototype) const;
};

class StateMachineBehaviourRegistry {
public:
    static void Add(const std::string& name, StateMachineBehaviourType type);
    static const StateMachineBehaviourType* Find(const std::string& name);
};

// Makes T known to controllers by its type name (T may have a static Reflect for authored fields).
template <class T>
void RegisterStateMachineBehaviour(const std::string& name = {}) {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
    const TypeInfo& info = RegisterType<T>(name);
    StateMachineBehaviourType type;
    type.info = &info;
    type.create = [] { return std::unique_ptr<StateMachineBehaviour>(std::make_unique<T>()); };
    type.self = [](StateMachineBehaviour* b) -> void* { return static_cast<T*>(b); };
    StateMachineBehaviourRegistry::Add(info.name, std::move(type));
}

}  // namespace engine
