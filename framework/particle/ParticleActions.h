#pragma once
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace OrvandiLib::Particle {

// Starts and stops chosen particle systems from animation or interface events. With particlesParent set,
// stopping also switches that object off, so its particles vanish at once instead of living out.
class ParticleActions : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> psTarget;
    engine::Ref<engine::GameObject> particlesParent;

    void StartParticles(int id);
    void StopParticles(int id);

    static void Reflect(engine::TypeBuilder<ParticleActions>& t);

private:
    engine::ParticleSystem* Target(int id, const char* operation) const;
};

}  // namespace OrvandiLib::Particle
