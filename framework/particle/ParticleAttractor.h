#pragma once
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/reflect/EditorEvent.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Particle {

// Draws the live particles of chosen systems towards this object: each frame their velocity blends towards
// `speed` in the attractor's direction, and their remaining life shrinks to their distance from it, so a
// particle dies as it arrives. It runs on unscaled time, so it keeps pulling while the game is paused.
class ParticleAttractor : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> affectedParticles;
    float speed = 10.0f;
    float lerpFactor = 0.1f;  // per 1/60 s, within [0, 1]
    // Once for each particle that comes within reach this frame.
    engine::EditorEvent OnParticleDestroyed;

    void Update() override;

    static void Reflect(engine::TypeBuilder<ParticleAttractor>& t);

private:
    std::vector<engine::Particle> buffer_;
};

}  // namespace OrvandiLib::Particle
