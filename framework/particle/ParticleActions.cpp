/*
 * Plays or stops a particle system picked by its index in psTarget, switching the optional parent
 * object along with it. Both actions look the system up through Target first and leave everything
 * untouched when it yields none.
 */
#include "framework/particle/ParticleActions.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Particle {

engine::ParticleSystem* ParticleActions::Target(int id, const char* operation) const {
    if (id < 0 || static_cast<size_t>(id) >= psTarget.size()) {
        // An event wired to a slot that does not exist: say so rather than read past the list.
        engine::Log::Error(std::string("ParticleActions.") + operation + " on " + gameObject()->path() + ": id " +
                           std::to_string(id) + " is outside psTarget (" + std::to_string(psTarget.size()) +
                           " systems)");
        return nullptr;
    }
    // May also be null, without a message, when the slot's reference is empty.
    return psTarget[static_cast<size_t>(id)].get();
}

void ParticleActions::StartParticles(int id) {
    engine::ParticleSystem* ps = Target(id, "StartParticles");
    if (!ps) return;
    // The parent goes on before Play, so a system beneath it is in an active object when it
    // starts.
    if (particlesParent) particlesParent->SetActive(true);
    ps->Play(true);
}

void ParticleActions::StopParticles(int id) {
    engine::ParticleSystem* ps = Target(id, "StopParticles");
    if (!ps) return;
    // The parent is shared by all ids: stopping one system also hides any others under it.
    if (particlesParent) particlesParent->SetActive(false);
    ps->Stop(true);
}

void ParticleActions::Reflect(engine::TypeBuilder<ParticleActions>& t) {
    t.Field("psTarget", &ParticleActions::psTarget)
        .Field("particlesParent", &ParticleActions::particlesParent)
        .Method("StartParticles", &ParticleActions::StartParticles)
        .Method("StopParticles", &ParticleActions::StopParticles);
}

}  // namespace OrvandiLib::Particle
