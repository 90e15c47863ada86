#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "framework/audio/SoundManager.h"
#include "framework/levels/WorldCollection.h"
#include "framework/settings/CustomSettingsObject.h"
#include "framework/settings/SerializableDictionary.h"

// The game's settings asset (content/resources/BramblixSettings.json): the default scene transition, the
// world catalog, the menu and gameplay songs and the named sound table. Read-only at run time; every reader
// goes through GetDefaultSettings().
class BramblixSettings final : public OrvandiLib::Settings::CustomSettingsObject {
public:
    using ClipData = OrvandiLib::Audio::SoundManager::ClipData;

    // Effect name to sound, authored as an ordered list. Of entries sharing a name the first keeps it;
    // the next are reachable as name + "_clone", name + "_clone_clone", …
    struct StringClipDict final : OrvandiLib::Settings::SerializableDictionary<std::string, ClipData> {
        std::string DeduplicateKey(const std::string& duplicateKey) override { return duplicateKey + "_clone"; }
    };

    static void Reflect(engine::TypeBuilder<BramblixSettings>& t);
    static const OrvandiLib::Settings::CustomSettingsClass<BramblixSettings>& SettingsClass();
    static std::shared_ptr<BramblixSettings> GetDefaultSettings();

    // A template whose root carries the scene transition; empty until there is one.
    std::shared_ptr<engine::Prefab> defaultTransition;
    std::shared_ptr<OrvandiLib::Levels::WorldCollection> worldCollection;
    std::vector<std::shared_ptr<engine::AudioClip>> mainMenuSongs;
    std::vector<std::shared_ptr<engine::AudioClip>> gameplaySongs;
    StringClipDict sounds;
};
