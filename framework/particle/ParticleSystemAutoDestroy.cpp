/*
 * Looks up the particle system beside it once, then polls it each frame and destroys the whole
 * game object when nothing in the effect is alive.
 */
#include "framework/particle/ParticleSystemAutoDestroy.h"

#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

namespace OrvandiLib::Particle {

void ParticleSystemAutoDestroy::Start() { ps_ = GetComponent<engine::ParticleSystem>(); }

void ParticleSystemAutoDestroy::Update() {
    if (ps_ && !ps_->IsAlive(true)) engine::Destroy(gameObject());
}

void ParticleSystemAutoDestroy::Reflect(engine::TypeBuilder<ParticleSystemAutoDestroy>&) {}

}  // namespace OrvandiLib::Particle
