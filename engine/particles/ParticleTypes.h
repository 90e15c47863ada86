#pragma once

namespace engine {

// Registers the particle system (and, first, the rendering it draws with) and the step that simulates every
// enabled system after LateUpdate, before the cameras draw. Safe to call more than once.
void RegisterParticleTypes();

}  // namespace engine
