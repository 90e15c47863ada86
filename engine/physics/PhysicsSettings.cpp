/*
 * Turns the "physics" JSON section into a PhysicsSettings that starts out full of defaults. Each
 * key is checked on its own and written only when valid, so one bad entry costs nothing but
 * itself. The layer names are resolved through the callback the caller passes in.
 */
#include "engine/physics/PhysicsSettings.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

const char* kSettings = "ProjectSettings.json: physics.";

// Gives -1 for a number outside 0-31 and for any other JSON type, the same answer the callback
// gives for an unknown name, so the caller has one failure to test.
int ReadLayer(const nlohmann::json& j, const std::function<int(const std::string&)>& layerIndex) {
    if (j.is_number_integer()) {
        int layer = j.get<int>();
        return layer >= 0 && layer <= 31 ? layer : -1;
    }
    if (j.is_string()) return layerIndex(j.get<std::string>());
    return -1;
}

}  // namespace

PhysicsSettings PhysicsSettings::Parse(const nlohmann::json& s, const std::function<int(const std::string&)>& layerIndex) {
    PhysicsSettings out;
    if (!s.is_object()) {
        Log::Error("ProjectSettings.json: \"physics\" must be an object; the physics defaults are used");
        return out;
    }
    for (auto it = s.begin(); it != s.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        // On failure the field is not touched, so its default stands. The fallback text is only
        // for the message and must be kept equal to the default in the struct.
        auto number = [&](float& field, float lo, const char* fallback) {
            if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= lo) {
                field = v.get<float>();
            } else {
                Log::Error(std::string(kSettings) + key + ": expected a number of at least " +
                           std::to_string(static_cast<int>(lo)) + "; " + fallback + " is used");
            }
        };
        auto iterations = [&](int& field, const char* fallback) {
            // A value written as 8.0 is a floating-point number in JSON and is refused here.
            if (v.is_number_integer() && v.get<int>() >= 1 && v.get<int>() <= 100) {
                field = v.get<int>();
            } else {
                Log::Error(std::string(kSettings) + key + ": expected a whole number from 1 to 100; " + fallback +
                           " is used");
            }
        };
        if (key == "gravity") {
            if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
                std::isfinite(v[0].get<double>()) && std::isfinite(v[1].get<double>())) {
                out.gravity = {v[0].get<float>(), v[1].get<float>()};
            } else {
                Log::Error(std::string(kSettings) + "gravity: expected [x, y]; [0, -9.81] is used");
            }
        } else if (key == "velocityIterations") {
            iterations(out.velocityIterations, "8");
        } else if (key == "positionIterations") {
            iterations(out.positionIterations, "3");
        } else if (key == "defaultFriction") {
            number(out.defaultFriction, 0.0f, "0.4");
        } else if (key == "defaultBounciness") {
            number(out.defaultBounciness, 0.0f, "0");
        } else if (key == "ignoreLayerPairs") {
            if (!v.is_array()) {
                Log::Error(std::string(kSettings) + "ignoreLayerPairs: expected a list of [layer, layer] pairs");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                const auto& pair = v[i];
                int a = -1, b = -1;
                if (pair.is_array() && pair.size() == 2) {
                    a = ReadLayer(pair[0], layerIndex);
                    b = ReadLayer(pair[1], layerIndex);
                }
                // A malformed pair leaves both at -1 and so ends up in the same message as an
                // unknown layer.
                if (a < 0 || b < 0) {
                    Log::Error(std::string(kSettings) + "ignoreLayerPairs[" + std::to_string(i) + "]: " + pair.dump() +
                               " is not a pair of known layer names or numbers 0-31; it is left out");
                    continue;
                }
                // Both rows are cleared to keep the matrix symmetric, since a lookup reads only
                // one of them. The pair [8, 9] clears bit 9 of row 8 and bit 8 of row 9.
                out.layerMasks[static_cast<size_t>(a)] &= ~(1u << b);
                out.layerMasks[static_cast<size_t>(b)] &= ~(1u << a);
            }
        } else {
            Log::Warning(std::string(kSettings) + key + ": unknown key; it is ignored");
        }
    }
    return out;
}

}  // namespace engine
