#pragma once
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/reflect/FieldCodec.h"

namespace engine {

// A set of the 32 layers as bits (bit n for layer n). Authored as a number or as a list of layer names
// and numbers: "ignoreCarMask": ["Default", "Ground"].
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}  // NOLINT: masks and ints mix freely
    constexpr operator int() const { return value; }  // NOLINT

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && ((static_cast<unsigned>(value) >> layer) & 1u) != 0;
    }
    static constexpr LayerMask All() { return LayerMask(~0); }
    // Unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> layerNames);
    // -1 when no layer has the name.
    static int NameToLayer(const std::string& layerName);
    static std::string LayerToName(int layer);
};

template <>
struct FieldCodec<LayerMask> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json Write(const void* a);
    static void Copy(void* d, const void* s) { *static_cast<LayerMask*>(d) = *static_cast<const LayerMask*>(s); }
    static inline const FieldOps ops{"layerMask", &Read, &Write, &Copy, nullptr};
};

}  // namespace engine
