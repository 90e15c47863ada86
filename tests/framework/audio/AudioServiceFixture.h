#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/PlayerPrefs.h"
#include "framework/FrameworkTypes.h"

namespace audio_test {

// A headless engine with the silent audio device and an empty preference store in a data directory of the
// test's own.
class AudioServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        OrvandiLib::RegisterFrameworkTypes();
        data_ = std::filesystem::temp_directory_path() /
                ("bramblix-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        oldData_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(data_.string());
        engine::PlayerPrefs::Reload();
        wasHeadless_ = engine::Application::isHeadless();
        engine::Application::SetHeadless(true);
        engine::AudioDevice::Open();
        engine::Runtime::Get().CreateEmptyScene("Load");
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::Time::SetTimeScale(1.0f);
        engine::AudioDevice::Close();
        engine::Application::SetHeadless(wasHeadless_);
        engine::Application::SetPersistentDataPath(oldData_);
        engine::PlayerPrefs::Reload();
        std::filesystem::remove_all(data_);
    }

    // A clip whose every sample is `level`, so that the mix shows the volume it was played at.
    static std::shared_ptr<engine::AudioClip> Constant(const std::string& name, float seconds, float level = 0.5f) {
        auto frames = static_cast<size_t>(seconds * 48000);
        return engine::AudioClip::FromSamples(name, 48000, 1, std::vector<float>(frames, level));
    }
    // The next stereo frame of the whole mix, left channel.
    static float MixLevel() {
        float out[2] = {0, 0};
        engine::AudioDevice::mixer().Render(out, 1);
        return out[0];
    }
    // Frames as the runner makes them: the frame, then the audio it lasted.
    static void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            engine::Runtime::Get().RunFrame(dt);
            engine::AudioDevice::Advance(dt);
        }
    }

    std::filesystem::path data_;
    std::string oldData_;
    bool wasHeadless_ = false;
};

}  // namespace audio_test
