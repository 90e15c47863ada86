/*
 * Base for the menu tests: it runs the real game headless, frame by frame, against a throwaway
 * data directory. SetUp resets the engine's global state and remembers the settings it overrides,
 * and TearDown puts them back, so tests can share one process. Test bodies call Boot to reach the
 * main menu or Spawn to place a single template, then advance time with Frame or Frames. A derived
 * SetUp must call this one first, because the paths and registered types come from here.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/RegisterTypes.h"
#include "engine/assets/Addressables.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"
#include "framework/settings/CustomSettingsObject.h"
#include "framework/transition/Transition.h"
#include "game/menus/InitialLoader.h"

namespace menus_test {

// The game's own content and every type of the game, a small headless screen, the silent audio device, a
// data directory of the test's own, and start-up not yet run in this process.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::Input::Driver::Reset();
        engine::AssetDatabase::ClearCache();
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
        oldContent_ = engine::Application::contentPath();
        // The content path is set before the project settings load, since those belong to the
        // game's content.
        engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
        engine::ProjectSettings::Load();
        bramblix::RegisterAllTypes();
        // The process id and test name keep tests that run at the same time out of each other's
        // directories. A second SetUp within one test gets the same path, so the directory is
        // emptied first.
        data_ = std::filesystem::temp_directory_path() /
                ("bramblix-menus-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        oldData_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(data_.string());
        // The path has just changed, so the preferences are read again from the new, empty
        // directory.
        engine::PlayerPrefs::Reload();
        wasHeadless_ = engine::Application::isHeadless();
        engine::Application::SetHeadless(true);
        engine::AudioDevice::Open();
        engine::Screen::SetSizeForTests(640, 360);
        engine::Application::SetStartLevel(-1, -1);
        engine::Time::SetTimeScale(1.0f);
        // These statics survive a runtime reset; left alone, an earlier test's boot would count as
        // this one's.
        InitialLoader::Loaded = false;
        InitialLoader::OverrideScene = "MainMenu";
        OrvandiLib::Transition::Transition::defaultTransitionPrefab = nullptr;
        OrvandiLib::Transition::Transition::overrideTransitionPrefab = nullptr;
    }
    void TearDown() override {
        // The scene goes first, while the assets, audio device and data directory it may use are
        // still there.
        engine::Runtime::Get().Reset();
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
        engine::AssetDatabase::ClearCache();
        engine::AudioDevice::Close();
        engine::Application::SetHeadless(wasHeadless_);
        engine::Application::SetStartLevel(-1, -1);
        engine::Time::SetTimeScale(1.0f);
        engine::Application::SetContentPath(oldContent_);
        engine::Application::SetPersistentDataPath(oldData_);
        // Reloaded after the old path is back, so preferences set by the test do not stay in
        // memory.
        engine::PlayerPrefs::Reload();
        std::filesystem::remove_all(data_);
        InitialLoader::Loaded = false;
        InitialLoader::OverrideScene = "MainMenu";
    }

    // A fixed step makes time follow from the frame count and not from the machine's speed: 30
    // frames are half a second.
    static void Frame() { engine::Runtime::Get().RunFrame(1.0f / 60.0f); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    static std::string Active() { return engine::SceneManager::activeSceneName(); }

    // Boots as the game does and runs until the main menu is up.
    static void Boot() {
        // A failed assertion here ends Boot but not the calling test, which goes on to its next
        // line.
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Load"));
        Frame();
        ASSERT_EQ(Active(), "MainMenu");
    }

    // A copy of a template of the game, in the active scene.
    template <class T>
    static T* Spawn(const std::string& path) {
        auto prefab = engine::AssetDatabase::Load<engine::Prefab>(path);
        // Returns null when the template cannot be loaded or its root has no T, so callers check
        // the result. The copy stays in the scene until it is destroyed or the scene goes.
        if (!prefab) return nullptr;
        engine::GameObject* made = engine::Instantiate(prefab->root());
        return made ? made->GetComponent<T>() : nullptr;
    }

    // Chosen in SetUp, so it is empty before that; derived fixtures build their own file paths
    // from it.
    std::filesystem::path data_;
    std::string oldData_;
    std::string oldContent_;
    bool wasHeadless_ = false;
};

}  // namespace menus_test
