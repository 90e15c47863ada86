/*
 * Keeps one process-wide table of behaviour types by name, and copies a prototype behaviour
 * through its reflected field list.
 */
#include "engine/animation/StateMachineBehaviour.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, StateMachineBehaviourType>& Types() {
    static std::map<std::string, StateMachineBehaviourType> types;
    return types;
}
}  // namespace

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviourType::Clone(StateMachineBehaviour& prototype) const {
    std::unique_ptr<StateMachineBehaviour> made = create();
    // Field offsets count from the address self returns, which need not equal the base pointer, so
    // both sides go through it.
    void* to = self(made.get());
    void* from = self(&prototype);
    for (const FieldInfo& f : info->fields) f.ops->copy(f.address(to), f.address(from));
    return made;
}

void StateMachineBehaviourRegistry::Add(const std::string& name, StateMachineBehaviourType type) {
    Types()[name] = std::move(type);
}

// The pointer stays good across later Adds, since map nodes do not move.
const StateMachineBehaviourType* StateMachineBehaviourRegistry::Find(const std::string& name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : &it->second;
}

}  // namespace engine
