#include "engine/particles/ParticleSimulation.h"

#include <vector>

#include "engine/animation/ViewCulling.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

ParticleSimulation& ParticleSimulation::Get() {
    static ParticleSimulation* system = new ParticleSimulation();
    return *system;
}

void ParticleSimulation::Render() {
    const CameraViews views = CameraViews::Current();
    // A copy: a system may disable others (or itself) through what it touches.
    std::vector<ParticleSystem*> systems = ParticleSystem::all();
    for (ParticleSystem* ps : systems) {
        ps->Tick(ps->main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime(), views);
    }
}

}  // namespace engine
