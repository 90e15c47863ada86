#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class ParticleSystem;
}

namespace OrvandiLib::Particle {

// Removes a one-shot effect's object once its particle system (with its children) has stopped emitting and
// its last particle has died. An object without a particle system is never removed by it.
class ParticleSystemAutoDestroy : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<ParticleSystemAutoDestroy>& t);

private:
    engine::Ref<engine::ParticleSystem> ps_;
};

}  // namespace OrvandiLib::Particle
