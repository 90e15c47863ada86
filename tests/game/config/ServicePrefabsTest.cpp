/*
 * Builds the game's service prefabs one after another, the way a scene would, and checks that each
 * one sets its service's global instance. All of them stay in the same scene, so the single frame
 * at the end also shows that they work together: the controller starts menu music through the
 * music manager, with no error or warning logged.
 */
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "framework/analytics/AnalyticsManager.h"
#include "framework/audio/OSTManager.h"
#include "framework/audio/SoundManager.h"
#include "framework/logs/PopLog.h"
#include "game/config/BramblixOSTController.h"
#include "game/config/ConfigFixture.h"

namespace {

class ServicePrefabsTest : public config_test::ConfigTest {};

// The start-up scene is built from these templates: each must load and make its service the live one.
TEST_F(ServicePrefabsTest, EachTemplateMakesItsService) {
    engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    struct Case {
        const char* path;
        // Read only when called, after the prefab has been instantiated; a plain value in the
        // table would be fixed before any service existed.
        bool (*live)();
        bool hasSource;
    };
    const Case cases[] = {
        {"prefabs/services/SoundManager.prefab.json", [] { return bool(OrvandiLib::Audio::SoundManager::Instance); }, true},
        {"prefabs/services/OSTManager.prefab.json", [] { return bool(OrvandiLib::Audio::OSTManager::Instance); }, true},
        {"prefabs/services/BramblixOSTController.prefab.json", [] { return bool(BramblixOSTController::Instance); }, false},
        {"prefabs/services/AnalyticsManager.prefab.json",
         [] { return bool(OrvandiLib::Analytics::AnalyticsManager::Instance); }, false},
        {"prefabs/services/PopLog.prefab.json", [] { return bool(OrvandiLib::Logs::PopLog::Instance); }, false},
    };
    // Covers loading, instantiation and the first frame, so a warning from any of these steps
    // fails the test.
    engine::LogCapture log;
    for (const Case& c : cases) {
        std::string error;
        auto prefab = engine::AssetDatabase::Load<engine::Prefab>(c.path, &error);
        ASSERT_NE(prefab, nullptr) << error;
        engine::GameObject* made = engine::Instantiate(prefab->root());
        ASSERT_NE(made, nullptr) << c.path;
        EXPECT_TRUE(c.live()) << c.path;
        EXPECT_EQ(made->GetComponent<engine::AudioSource>() != nullptr, c.hasSource) << c.path;
        if (auto* source = made->GetComponent<engine::AudioSource>()) {
            // A source must stay silent when its prefab is made; music may start only once a frame
            // runs.
            EXPECT_FALSE(source->state().isPlaying()) << c.path;
        }
    }
    // Runs after the whole loop, because the controller needs the music manager and the settings
    // asset to start a song.
    engine::Runtime::Get().RunFrame(1.0f / 60);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    // With the settings asset of the game, menu music starts in the first frame.
    EXPECT_TRUE(OrvandiLib::Audio::OSTManager::Instance->IsPlaying());
    // Only the start of the name is checked, as the menu song is drawn at random.
    EXPECT_TRUE(log.Contains("Music changed to menu_"));
}

}  // namespace
