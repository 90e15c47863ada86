/*
 * Holds the process-wide table of reflected types, looked up by C++ type or by name, and answers
 * member and ancestry queries on a single type. Add creates an entry that the caller then fills
 * through the returned reference.
 */
#include "engine/reflect/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace engine {
namespace {
struct Registry {
    std::map<std::string, TypeInfo*> byName;
    // Owns the entries. The unique_ptr keeps a TypeInfo at a fixed address when the map rehashes,
    // so byName, base links and returned references stay valid.
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
};
Registry& R() {
    // Built on first use, so registering during static initialisation works too.
    static Registry registry;
    return registry;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& methodName) const {
    for (const MethodInfo& m : methods) {
        if (m.name == methodName) return &m;
    }
    // Methods are searched up the base chain, nearest type first. FindField needs no such step
    // because TypeBuilder::Base copies the base's fields into the derived type.
    return base ? base->FindMethod(methodName) : nullptr;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == other) return true;
    }
    return false;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto it = R().byType.find(type);
    return it == R().byType.end() ? nullptr : it->second.get();
}

TypeInfo& TypeRegistry::Add(std::type_index type, const std::string& name) {
    Registry& r = R();
    auto it = r.byType.find(type);
    // A type added twice keeps its first entry and name; the new name is ignored.
    if (it != r.byType.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->typeIndex = type;
    TypeInfo* raw = info.get();
    r.byType.emplace(type, std::move(info));
    r.byName[name] = raw;
    return *raw;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    // The map is ordered, so the result is sorted by name.
    for (auto& [name, info] : R().byName) out.push_back(info);
    return out;
}

std::string ShortTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string full = (status == 0 && demangled) ? demangled : mangled;
    // The demangler allocates with malloc, hence free; a null result is fine here.
    std::free(demangled);
    // Drop template arguments' namespaces are not expected here; keep the last qualified segment.
    size_t depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        // Separators inside angle brackets are skipped: "A::B<C::D>" gives start 3 and returns
        // "B<C::D>".
        if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
    }
    return full.substr(start);
}

}  // namespace engine
