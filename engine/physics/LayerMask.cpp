/*
 * Converts between layer names, layer numbers and the 32-bit mask that holds one bit per layer.
 * Names are resolved through ProjectSettings. Loading accepts a ready-made mask number or a list
 * of names and numbers, while saving always writes the number.
 */
#include "engine/physics/LayerMask.h"

#include "engine/runtime/ProjectSettings.h"

namespace engine {

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    unsigned bits = 0;
    for (std::string_view name : layerNames) {
        int layer = ProjectSettings::LayerIndex(std::string(name));
        // Unknown names add no bit and raise no error. Layers 0 and 3 give 1 | 8 = 9.
        if (layer >= 0) bits |= 1u << layer;
    }
    return static_cast<int>(bits);
}

int LayerMask::NameToLayer(const std::string& layerName) { return ProjectSettings::LayerIndex(layerName); }

std::string LayerMask::LayerToName(int layer) { return ProjectSettings::LayerName(layer); }

bool FieldCodec<LayerMask>::Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
    auto* mask = static_cast<LayerMask*>(a);
    if (j.is_number_integer()) {
        // The number is the bit pattern itself, not a layer: -1 sets all 32 bits.
        mask->value = static_cast<int>(j.get<int64_t>());
        return true;
    }
    if (!j.is_array()) return ctx.Error("expected a layer mask: a number or a list of layer names");
    // Gathered in a local so that a bad entry leaves the mask untouched; unsigned so that layer 31
    // can be shifted in.
    unsigned bits = 0;
    for (const auto& entry : j) {
        int layer = -1;
        if (entry.is_number_integer()) {
            layer = entry.get<int>();
            if (layer < 0 || layer > 31) return ctx.Error("layer numbers go from 0 to 31");
        } else if (entry.is_string()) {
            layer = ProjectSettings::LayerIndex(entry.get<std::string>());
            if (layer < 0) return ctx.Error("unknown layer \"" + entry.get<std::string>() + "\"");
        } else {
            return ctx.Error("expected a layer name or number");
        }
        bits |= 1u << layer;
    }
    mask->value = static_cast<int>(bits);
    return true;
}

nlohmann::json FieldCodec<LayerMask>::Write(const void* a) { return static_cast<const LayerMask*>(a)->value; }

}  // namespace engine
