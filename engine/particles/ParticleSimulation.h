#pragma once
#include "engine/runtime/EngineSystem.h"

namespace engine {

// Advances every enabled particle system once a frame, after the behaviours have moved their emitters and
// edited their particles, and before the render system draws them.
class ParticleSimulation : public EngineSystem {
public:
    static ParticleSimulation& Get();
    void Render() override;
    int order() const override { return 900; }
};

}  // namespace engine
