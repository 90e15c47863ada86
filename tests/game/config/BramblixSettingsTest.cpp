/*
 * Checks how the settings asset turns its list of named sounds into a map, and that the asset
 * shipped with the game is complete. The first test feeds small tables through the reflection
 * reader. The others load the real asset from the source tree, compare it with the sound list and
 * the expected worlds, and hand its table to the sound service. Content path and caches are
 * global, so the fixture's reset has to come before each load.
 */
#include "game/config/BramblixSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "framework/audio/SoundManager.h"
#include "game/config/ConfigFixture.h"

namespace {

class BramblixSettingsTest : public config_test::ConfigTest {};

// Reads a sound table the way a settings file gives it; entry i has volume i, to tell entries apart.
std::unique_ptr<BramblixSettings> Table(const std::vector<std::string>& keys) {
    nlohmann::json sounds = nlohmann::json::array();
    for (size_t i = 0; i < keys.size(); ++i) {
        // Each entry has the key and value form of the settings file. The volume equals the list
        // position, so a test can tell which entry ended up under which key.
        sounds.push_back({{"key", keys[i]}, {"value", {{"volume", static_cast<double>(i)}}}});
    }
    auto settings = std::make_unique<BramblixSettings>();
    engine::LoadContext ctx;
    const engine::TypeInfo* type = engine::TypeRegistry::Find("BramblixSettings");
    EXPECT_NE(type, nullptr);
    // The type information must describe the very object passed in, as fields are written through
    // it. Problems are gathered in the context, and the check below shows the first of them.
    if (type) engine::ReadFields(*type, static_cast<engine::Object*>(settings.get()), {{"sounds", sounds}}, ctx);
    EXPECT_TRUE(ctx.ok()) << (ctx.errors.empty() ? "" : ctx.errors.front());
    return settings;
}

TEST_F(BramblixSettingsTest, RepeatedNamesGoUnderCloneKeysInListOrder) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::pair<std::string, float>> expected;  // map key -> entry (by its volume)
    };
    // In the first case the third "bumper" finds both "bumper" and "bumper_clone" taken, so it
    // ends as "bumper_clone_clone" with volume 2. Keys differ by case, so "Bumper" and "bumper"
    // both keep their names.
    const Case cases[] = {
        {{"bumper", "bumper", "bumper"}, {{"bumper", 0}, {"bumper_clone", 1}, {"bumper_clone_clone", 2}}},
        {{"button press", "button press"}, {{"button press", 0}, {"button press_clone", 1}}},
        // A clone key that is taken already is cloned again.
        {{"a", "a_clone", "a"}, {{"a", 0}, {"a_clone", 1}, {"a_clone_clone", 2}}},
        {{"Bumper", "bumper"}, {{"Bumper", 0}, {"bumper", 1}}},
    };
    for (const Case& c : cases) {
        auto settings = Table(c.keys);
        const auto& map = *settings->sounds.map();
        // The equal size together with a lookup of every expected key rules out extra entries.
        EXPECT_EQ(map.size(), c.expected.size());
        for (const auto& [key, volume] : c.expected) {
            auto it = map.find(key);
            ASSERT_NE(it, map.end()) << key;
            EXPECT_EQ(it->second.volume, volume) << key;
        }
    }
    // The table is empty, yet the suffix is still added: the method gives a new name without first
    // asking whether the plain key is free. Spaces around a name are kept, not trimmed.
    BramblixSettings::StringClipDict table;
    EXPECT_EQ(table.DeduplicateKey("crate break"), "crate break_clone");
    EXPECT_EQ(table.DeduplicateKey(" X "), " X _clone");
}

TEST_F(BramblixSettingsTest, TheGamesAssetRegistersEverySoundAndTheCatalog) {
    const std::string content = std::string(BRAMBLIX_SOURCE_DIR) + "/content";
    engine::Application::SetContentPath(content);
    // This list is the yardstick: the asset must match it in the number, names and volumes of the
    // sounds and in the order of the songs. A sound added to one of the two files alone fails the
    // test.
    std::ifstream listFile(content + "/audio/sounds.json");
    ASSERT_TRUE(listFile) << "content/audio/sounds.json";
    nlohmann::json list = nlohmann::json::parse(listFile);

    engine::LogCapture log;
    std::shared_ptr<BramblixSettings> settings = BramblixSettings::GetDefaultSettings();
    ASSERT_NE(settings, nullptr);
    // The second request must return the same object, so callers share one settings instance.
    EXPECT_EQ(BramblixSettings::GetDefaultSettings(), settings);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);

    const auto& sounds = *settings->sounds.map();
    EXPECT_EQ(sounds.size(), list["sounds"].size());
    for (const auto& entry : list["sounds"]) {
        const std::string name = entry["name"];
        auto it = sounds.find(name);
        // Has to stop the test, because the iterator is dereferenced right after it.
        ASSERT_NE(it, sounds.end()) << name;
        EXPECT_TRUE(it->second.enabled) << name;
        EXPECT_FLOAT_EQ(it->second.volume, entry["volume"].get<float>()) << name;
        ASSERT_NE(it->second.audioClip, nullptr) << name;
        EXPECT_TRUE(it->second.audioClip->loaded()) << name;
        EXPECT_GT(it->second.audioClip->length(), 0.0f) << name;
    }
    // "button press" and "button_press" are two separate keys; both spellings have to be present.
    for (const char* name : {"button press", "button_press", "car nitro start", "car nitro", "Explosion"}) {
        EXPECT_TRUE(sounds.count(name)) << name;
    }

    auto paths = [](const std::vector<std::shared_ptr<engine::AudioClip>>& clips) {
        std::vector<std::string> out;
        // A song that did not load becomes an empty path, so it shows up as a mismatch in the
        // comparison instead of a null access here.
        for (const auto& clip : clips) out.push_back(clip ? clip->assetPath() : "");
        return out;
    };
    EXPECT_EQ(paths(settings->mainMenuSongs), list["menuSongs"].get<std::vector<std::string>>());
    EXPECT_EQ(paths(settings->gameplaySongs), list["gameplaySongs"].get<std::vector<std::string>>());
    for (const auto& song : settings->gameplaySongs) EXPECT_GE(song->length(), 30.0f) << song->name();

    ASSERT_NE(settings->worldCollection, nullptr);
    const auto& worlds = settings->worldCollection->worlds;
    // Stops the test on a different count, because the loop below uses the world index on the
    // expected table, which has three rows.
    ASSERT_EQ(worlds.size(), 3u);
    struct Expected {
        const char* name;
        std::vector<std::string> levels;
        const char* song;
    };
    // Level numbers run on across the worlds, six to each: the second world starts at Level7 and
    // the third at Level13. Both the order of the worlds and the order of their levels are
    // compared.
    const Expected expected[] = {
        {"Vale das Colinas", {"Level1", "Level2", "Level3", "Level4", "Level5", "Level6"}, "audio/music/drive_sunny.ogg"},
        {"Cânion Vermelho", {"Level7", "Level8", "Level9", "Level10", "Level11", "Level12"},
         "audio/music/drive_canyon.ogg"},
        {"Picos Gelados", {"Level13", "Level14", "Level15", "Level16", "Level17", "Level18"},
         "audio/music/drive_turbo.ogg"},
    };
    for (size_t w = 0; w < worlds.size(); ++w) {
        SCOPED_TRACE(expected[w].name);
        EXPECT_EQ(worlds[w]->worldName, expected[w].name);
        EXPECT_EQ(worlds[w]->levels, expected[w].levels);
        EXPECT_NE(worlds[w]->worldCover, nullptr);
        EXPECT_NE(worlds[w]->worldBackground, nullptr);
        ASSERT_NE(worlds[w]->gameplaySong, nullptr);
        EXPECT_EQ(worlds[w]->gameplaySong->assetPath(), expected[w].song);
    }
}

TEST_F(BramblixSettingsTest, TheSoundServiceHoldsTheAssetsOwnTable) {
    engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    auto settings = BramblixSettings::GetDefaultSettings();
    ASSERT_NE(settings, nullptr);
    auto* service =
        engine::GameObject::Create("SoundManager")->AddComponent<OrvandiLib::Audio::SoundManager>();
    service->SetSFXLibrary(settings->sounds.map());
    // Compares addresses, not contents: the service must hold the same table as the settings, not
    // a copy.
    EXPECT_EQ(service->library().get(), settings->sounds.map().get());
    engine::LogCapture log;
    OrvandiLib::Audio::SoundManager::PlaySFX("button press");
    OrvandiLib::Audio::SoundManager::PlaySFX("button_press");
    // Any log line fails this, not just an error, so both names must be found and played without a
    // word.
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
