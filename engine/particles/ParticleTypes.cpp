/*
 * Makes ParticleSystem known to reflection, after the render types, and hands the runtime the one
 * shared ParticleSimulation that steps the systems.
 */
#include "engine/particles/ParticleTypes.h"

#include "engine/particles/ParticleSimulation.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/Runtime.h"

namespace engine {

void RegisterParticleTypes() {
    RegisterRenderTypes();
    RegisterType<ParticleSystem>();
    Runtime::Get().AddSystem(&ParticleSimulation::Get());
}

}  // namespace engine
