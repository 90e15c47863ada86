#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Object;
class GameObject;
struct LoadContext;

// Maps source objects to their copies while instantiating, so that references inside the copied hierarchy
// point into the copy and references outside stay.
struct RemapContext {
    std::unordered_map<const Object*, Object*> map;
    Object* Find(const Object* source) const {
        auto it = map.find(source);
        return it == map.end() ? nullptr : it->second;
    }
};

// What a field's type can do; one static instance per C++ type.
struct FieldOps {
    const char* kind;
    bool (*read)(void* address, const nlohmann::json& value, LoadContext& context);
    nlohmann::json (*write)(const void* address);
    void (*copy)(void* destination, const void* source);
    void (*remap)(void* address, const RemapContext& context);  // null when the type holds no references
};

struct FieldInfo {
    std::string name;
    const FieldOps* ops = nullptr;
    // Takes the object (as Object* for engine objects, as the struct itself for plain records) and returns
    // the field's address.
    std::function<void*(void*)> address;
    // Names for the elements of an array field, from an enumeration (shown by editors and dumps).
    std::vector<std::string> elementNames;
};

// The argument an editor event or animation event passes to a method.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Object*>;

struct MethodInfo {
    std::string name;
    // The kind the method takes: 0 none, 1 bool, 2 int, 3 float, 4 string, 5 object.
    int argKind = 0;
    std::function<void(Object*, const MethodArg&)> invoke;
};

// Lifecycle calls a behaviour type overrides; the runtime only lists behaviours in the loops they use.
enum CallbackFlags : uint32_t {
    kHasUpdate = 1u << 0,
    kHasFixedUpdate = 1u << 1,
    kHasLateUpdate = 1u << 2,
};

class TypeInfo {
public:
    std::string name;
    std::type_index typeIndex = typeid(void);
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Creates a default instance (components and assets); null for plain records.
    std::function<Object*()> create;
    bool isComponent = false;
    bool isAsset = false;
    bool isRecord = false;

    const FieldInfo* FindField(const std::string& fieldName) const;
    const MethodInfo* FindMethod(const std::string& methodName) const;
    bool IsA(const TypeInfo* other) const;
};

}  // namespace engine
