/*
 * Applies reflected type descriptions at run time: JSON goes into an object's fields, fields go
 * back out to JSON, and methods are called by name. The field's codec does the conversion, while
 * the context carries the current place for messages.
 */
#include "engine/reflect/Reflect.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

bool ReadFields(const TypeInfo& type, void* self, const nlohmann::json& json, LoadContext& context,
                const std::vector<std::string>& ignoredKeys) {
    if (!json.is_object()) return context.Error("expected an object");
    bool ok = true;
    // Kept to restore on exit, because the loop overwrites the context's component. A nested
    // record keeps the outer component's name in its messages.
    std::string component = context.component;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(ignoredKeys.begin(), ignoredKeys.end(), key) != ignoredKeys.end()) continue;
        // Set again for each key, since a codec reading a nested record clears the field name.
        context.component = component.empty() ? type.name : component;
        context.field = key;
        const FieldInfo* field = type.FindField(key);
        if (!field) {
            context.Error("unknown field");
            ok = false;
            // Reading goes on after a failure, so one load reports several mistakes.
            continue;
        }
        if (!field->ops->read(field->address(self), it.value(), context)) ok = false;
    }
    context.field.clear();
    context.component = component;
    return ok;
}

nlohmann::json WriteFields(const TypeInfo& type, void* self) {
    nlohmann::json out = nlohmann::json::object();
    for (const FieldInfo& f : type.fields) out[f.name] = f.ops->write(f.address(self));
    return out;
}

bool SendMessage(GameObject* target, const std::string& method, const MethodArg& arg) {
    if (!target) return false;
    bool called = false;
    // Copy: a method may add or remove components.
    std::vector<Component*> components;
    for (auto& c : target->components()) components.push_back(c.get());
    // The loop does not stop at a match: with two components that have the method, both are
    // invoked.
    for (Component* c : components) {
        const TypeInfo* type = c->type();
        if (!type) continue;
        if (const MethodInfo* m = type->FindMethod(method)) {
            m->invoke(c, arg);
            called = true;
        }
    }
    return called;
}

}  // namespace engine
