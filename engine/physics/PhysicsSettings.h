#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/math/Vector.h"

namespace engine {

// The "physics" section of ProjectSettings.json as the world uses it. Each bad value is reported (the field and
// the default used instead, as an error) and leaves its default standing; unknown keys are warned about. An
// ignored pair that names an unknown layer is left out on its own, the other pairs still count.
struct PhysicsSettings {
    Vector2 gravity{0.0f, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    float defaultFriction = 0.4f;
    float defaultBounciness = 0.0f;
    std::array<uint32_t, 32> layerMasks;  // bit b of layer a: a and b collide

    PhysicsSettings() { layerMasks.fill(~0u); }

    // layerIndex turns a layer name into its number, -1 when there is no such layer.
    static PhysicsSettings Parse(const nlohmann::json& section, const std::function<int(const std::string&)>& layerIndex);
};

}  // namespace engine
