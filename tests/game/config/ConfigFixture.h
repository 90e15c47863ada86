/*
 * Gives the configuration tests a clean engine and puts the global state back afterwards. SetUp
 * resets the runtime, registers the types, saves the application settings, then points them at a
 * temporary data folder and opens an empty scene. Derived fixtures call this SetUp before they
 * choose a content path, and TearDown restores the saved one.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/RegisterTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/PlayerPrefs.h"
#include "framework/FrameworkTypes.h"
#include "framework/settings/CustomSettingsObject.h"
#include "game/config/ConfigTypes.h"

namespace config_test {

// A headless engine with the silent audio device, nothing loaded yet (settings cache included), and a
// data directory of the test's own.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::RegisterCoreTypes();
        engine::RegisterAudioTypes();
        OrvandiLib::RegisterFrameworkTypes();
        RegisterConfigTypes();
        // The settings asset names the default transition, whose template uses UI, animation and popup types.
        bramblix::RegisterAllTypes();
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        data_ = std::filesystem::temp_directory_path() / ("bramblix-config-data-" + test);
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        oldData_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(data_.string());
        // The preferences are read again because the data path has just changed; values loaded
        // from the old folder would otherwise leak into the test.
        engine::PlayerPrefs::Reload();
        oldContent_ = engine::Application::contentPath();
        wasHeadless_ = engine::Application::isHeadless();
        // Set before the audio device opens, so that the device is opened by an application
        // already marked as headless.
        engine::Application::SetHeadless(true);
        engine::AudioDevice::Open();
        engine::AssetDatabase::ClearCache();
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
        engine::Runtime::Get().CreateEmptyScene("Load");
    }
    void TearDown() override {
        // Scene objects go first, while the assets and the audio device they use still exist.
        engine::Runtime::Get().Reset();
        // The time scale is global, so a test that paused the game would otherwise leave the next
        // one paused.
        engine::Time::SetTimeScale(1.0f);
        OrvandiLib::Settings::CustomSettingsObject::ForgetDefaultSettingsForTests();
        engine::AssetDatabase::ClearCache();
        engine::AudioDevice::Close();
        engine::Application::SetHeadless(wasHeadless_);
        engine::Application::SetContentPath(oldContent_);
        engine::Application::SetPersistentDataPath(oldData_);
        // Has to follow the restored data path, so that the preferences come from the old folder
        // again.
        engine::PlayerPrefs::Reload();
        std::filesystem::remove_all(data_);
    }

    std::filesystem::path data_;
    std::string oldData_;
    std::string oldContent_;
    bool wasHeadless_ = false;
};

}  // namespace config_test
