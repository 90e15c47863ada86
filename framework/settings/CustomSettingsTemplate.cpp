/*
 * An example settings class: it registers its fields and methods for reflection, describes itself
 * to the lookup and the editor, and has two methods that only log.
 */
#include "framework/settings/CustomSettingsTemplate.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Settings {

// The headers and the slider in SettingsClass name fields by these same strings, so a renamed
// field must change in both places.
void CustomSettingsTemplate::Reflect(engine::TypeBuilder<CustomSettingsTemplate>& t) {
    t.Base<CustomSettingsObject>()
        .Field("minhaString", &CustomSettingsTemplate::minhaString)
        .Field("meuInt", &CustomSettingsTemplate::meuInt)
        .Field("meuFloat", &CustomSettingsTemplate::meuFloat)
        .Method("MetodoLegal", &CustomSettingsTemplate::MetodoLegal)
        .Method("OutroMetodoLegal", &CustomSettingsTemplate::OutroMetodoLegal);
}

const CustomSettingsClass<CustomSettingsTemplate>& CustomSettingsTemplate::SettingsClass() {
    // Built once, on the first call. The brace groups follow the member order of
    // CustomSettingsClass: attributes, headers, sliders, buttons.
    static const CustomSettingsClass<CustomSettingsTemplate> settingsClass{
        {CustomSettingsAttribute("Template de Settings", {"Tags", "De", "Pesquisa"}, "CaminhoDoAsset")},
        {{"minhaString", "Primeira Aba"}, {"meuFloat", "Segunda Aba"}},
        {{"meuFloat", 0.0f, 100.0f}},
        {{SettingsButtonAttribute("Método Legal", "Botoes (Terceira Aba)"), &CustomSettingsTemplate::MetodoLegal},
         {SettingsButtonAttribute("Outro Método Legal", "Primeira Aba"), &CustomSettingsTemplate::OutroMetodoLegal}},
    };
    return settingsClass;
}

std::shared_ptr<CustomSettingsTemplate> CustomSettingsTemplate::GetDefaultSettings() {
    // The class name is needed: this function hides the base template of the same name.
    return CustomSettingsObject::GetDefaultSettings<CustomSettingsTemplate>();
}

void CustomSettingsTemplate::MetodoLegal() { engine::Log::Info("Método executado"); }

void CustomSettingsTemplate::OutroMetodoLegal() { engine::Log::Info("Outro Método executado"); }

}  // namespace OrvandiLib::Settings
