#include "engine/object/Behaviour.h"

#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Runtime::Get().OnEnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return Runtime::Get().StartRoutine(this, std::move(routine)); }

void Behaviour::StopRoutine(const RoutineHandle& handle) { Runtime::Get().StopRoutine(handle); }

void Behaviour::StopAllRoutines() { Runtime::Get().StopAllRoutines(this); }

}  // namespace engine
