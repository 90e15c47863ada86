/*
 * Holds the process-wide cache behind GetDefaultSettings and the base class's out-of-line members.
 */
#include "framework/settings/CustomSettingsObject.h"

#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Settings {

void CustomSettingsObject::Reflect(engine::TypeBuilder<CustomSettingsObject>&) {}

// Pure virtual in the class, yet the body is needed: derived destructors call it.
CustomSettingsObject::~CustomSettingsObject() = default;

std::unordered_map<std::type_index, std::shared_ptr<CustomSettingsObject>>& CustomSettingsObject::DefaultSettings() {
    static std::unordered_map<std::type_index, std::shared_ptr<CustomSettingsObject>> cache;
    return cache;
}

void CustomSettingsObject::ForgetDefaultSettingsForTests() { DefaultSettings().clear(); }

}  // namespace OrvandiLib::Settings
