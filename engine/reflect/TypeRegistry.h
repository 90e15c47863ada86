#pragma once
#include <string>
#include <typeindex>
#include <vector>

#include "engine/reflect/TypeInfo.h"

namespace engine {

// Every component, data asset and record type known by name. The composition root registers the game's
// types at start-up (see TypeBuilder in Reflect.h); scene files name components by these names.
class TypeRegistry {
public:
    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* Find(std::type_index type);
    static TypeInfo& Add(std::type_index type, const std::string& name);
    static std::vector<const TypeInfo*> All();
};

// "OrvandiLib::Saving::SaveGameManager" -> "SaveGameManager".
std::string ShortTypeName(const char* mangled);

}  // namespace engine
