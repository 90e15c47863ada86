#pragma once
#include <memory>
#include <string>

#include "framework/settings/CustomSettingsObject.h"

namespace OrvandiLib::Settings {

// The example settings class: how a settings asset declares its path, headers, slider and buttons.
class CustomSettingsTemplate final : public CustomSettingsObject {
public:
    static void Reflect(engine::TypeBuilder<CustomSettingsTemplate>& t);
    static const CustomSettingsClass<CustomSettingsTemplate>& SettingsClass();
    static std::shared_ptr<CustomSettingsTemplate> GetDefaultSettings();

    std::string minhaString;
    int meuInt = 0;
    float meuFloat = 0.0f;

    void MetodoLegal();
    void OutroMetodoLegal();
};

}  // namespace OrvandiLib::Settings
