#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Settings {

// A dictionary that designers edit as an ordered list of entries. Readers use the lookup map, which is
// rebuilt from the list every time the list is read; a key met twice goes into the map under
// DeduplicateKey(key), asked again and again until the key is free. The map is shared, so that a service
// can hold the very map an asset owns.
//
// Authored as [{"key": …, "value": …}, …]; Key and Value are field kinds the reflection reads.
template <class Key, class Value>
class SerializableDictionary {
public:
    using Map = std::unordered_map<Key, Value>;

    struct KeyValuePair {
        Key key{};
        Value value{};
        static void Reflect(engine::TypeBuilder<KeyValuePair>& t) {
            t.Field("key", &KeyValuePair::key).Field("value", &KeyValuePair::value);
        }
    };
    using Pair = KeyValuePair;

    SerializableDictionary() = default;
    SerializableDictionary(const SerializableDictionary& other) : list(other.list) {}
    SerializableDictionary& operator=(const SerializableDictionary& other) {
        if (this != &other) {
            list = other.list;
            dict_.reset();
        }
        return *this;
    }
    virtual ~SerializableDictionary() = default;

    // The entries in authored order.
    std::vector<Pair> list;

    // Turns the list into a fresh lookup map.
    void Rebuild() {
        auto map = std::make_shared<Map>();
        for (const Pair& entry : list) {
            Key key = entry.key;
            while (map->count(key)) key = DeduplicateKey(key);
            map->emplace(std::move(key), entry.value);
        }
        dict_ = std::move(map);
    }

    // The lookup map (built on first use when the list was never read from a file).
    const std::shared_ptr<const Map>& map() {
        if (!dict_) Rebuild();
        return dict_;
    }
    const Value* Find(const Key& key) {
        const auto& m = map();
        auto it = m->find(key);
        return it == m->end() ? nullptr : &it->second;
    }

    // The key an entry goes in under when its own key is taken already.
    virtual Key DeduplicateKey(const Key& duplicateKey) = 0;

private:
    std::shared_ptr<const Map> dict_;
};

template <class T>
concept SerializableDictionaryType = requires(T& d) {
    d.list;
    d.Rebuild();
};

}  // namespace OrvandiLib::Settings

namespace engine {

template <class T>
struct FieldCodec<T, std::enable_if_t<OrvandiLib::Settings::SerializableDictionaryType<T>>> {
    using List = decltype(T::list);
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        auto* dict = static_cast<T*>(a);
        bool ok = FieldCodec<List>::ops.read(&dict->list, j, ctx);
        dict->Rebuild();
        return ok;
    }
    static nlohmann::json Write(const void* a) { return FieldCodec<List>::ops.write(&static_cast<const T*>(a)->list); }
    static void Copy(void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); }
    static inline const FieldOps ops{"dictionary", &Read, &Write, &Copy, nullptr};
};

}  // namespace engine
