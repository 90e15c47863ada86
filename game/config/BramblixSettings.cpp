/*
 * Describes the settings asset to the reflection and settings systems and hands out its default
 * instance.
 */
#include "game/config/BramblixSettings.h"

#include "engine/reflect/Reflect.h"

void BramblixSettings::Reflect(engine::TypeBuilder<BramblixSettings>& t) {
    // The song and sound fields below refer to audio clips, so the clip loaders are registered
    // along with this type.
    engine::AudioClip::RegisterLoaders();
    t.Base<OrvandiLib::Settings::CustomSettingsObject>()
        .Field("defaultTransition", &BramblixSettings::defaultTransition)
        .Field("worldCollection", &BramblixSettings::worldCollection)
        .Field("mainMenuSongs", &BramblixSettings::mainMenuSongs)
        .Field("gameplaySongs", &BramblixSettings::gameplaySongs)
        .Field("sounds", &BramblixSettings::sounds);
}

const OrvandiLib::Settings::CustomSettingsClass<BramblixSettings>& BramblixSettings::SettingsClass() {
    using namespace OrvandiLib::Settings;
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const CustomSettingsClass<BramblixSettings> settingsClass{
        {CustomSettingsAttribute("Bramblix Settings", {}, "BramblixSettings")},
        {{"defaultTransition", "General"}, {"worldCollection", "Levels"}, {"mainMenuSongs", "Sounds"}},
        {},
        {},
    };
    return settingsClass;
}

std::shared_ptr<BramblixSettings> BramblixSettings::GetDefaultSettings() {
    return CustomSettingsObject::GetDefaultSettings<BramblixSettings>();
}
