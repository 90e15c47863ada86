#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/reflect/FieldCodec.h"

namespace engine {

class GameObject;
class Transform;

// A reference to a template by address (from content/catalog.json) or by content path. Authored as a string.
struct AssetReference {
    std::string address;
    bool RuntimeKeyIsValid() const;
    bool operator==(const AssetReference&) const = default;
};

template <>
struct FieldCodec<AssetReference> : SimpleCodec<AssetReference> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            static_cast<AssetReference*>(a)->address.clear();
            return true;
        }
        if (!j.is_string()) return ctx.Error("expected an address");
        static_cast<AssetReference*>(a)->address = j.get<std::string>();
        return true;
    }
    static nlohmann::json Write(const void* a) { return static_cast<const AssetReference*>(a)->address; }
    static inline const FieldOps ops{"assetReference", &Read, &Write, &Copy, nullptr};
};

// Asynchronous loading and instantiation of templates through the catalog of addresses and labels:
// {"addresses": {"Popups/Pause": "prefabs/PausePopup.prefab.json", …}, "labels": {"popups": ["Popups/Pause"]}}
// Every request completes on a later frame.
class Addressables {
public:
    static std::shared_ptr<AsyncOperationT<GameObject*>> InstantiateAsync(const AssetReference& reference,
                                                                          Transform* parent = nullptr);
    // Loads a template and everything it uses (sprites, fonts, clips) into the asset cache on a later frame, so
    // a first InstantiateAsync of it costs only the copy. Fails like InstantiateAsync for a bad reference.
    static std::shared_ptr<AsyncOperation> PreloadAsync(const AssetReference& reference);
    // Destroys an instance made by InstantiateAsync; false for any other object.
    static bool ReleaseInstance(GameObject* instance);
    // The addresses carrying a label.
    static std::shared_ptr<AsyncOperationT<std::vector<std::string>>> LoadResourceLocationsAsync(
        const std::string& label);
    // The content path an address stands for ("" when unknown).
    static std::string Resolve(const std::string& address);

    // Driven by the frame (completes requests made on earlier frames).
    static void Advance();
    static void Reset();
};

}  // namespace engine
