/*
 * Passes enabled changes and routine calls on to the shared ObjectHost, while the behaviour itself
 * holds only the enabled flag.
 */
#include "engine/object/Behaviour.h"

#include "engine/object/GameObject.h"
#include "engine/object/ObjectHost.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the host is told, so isActiveAndEnabled() already reflects the new value
    // during that call.
    enabled_ = enabled;
    ObjectHost::Get().OnEnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return ObjectHost::Get().StartRoutine(this, std::move(routine)); }

void Behaviour::StopRoutine(const RoutineHandle& handle) { ObjectHost::Get().StopRoutine(handle); }

void Behaviour::StopAllRoutines() { ObjectHost::Get().StopAllRoutines(this); }

}  // namespace engine
