/*
 * Runs AudioSource components in a small headless world and checks how enabling, disabling,
 * copying and destroying them affects playback. Authored builds an inactive object from JSON
 * fields, the test activates it, and AudioDevice::Advance then moves the mix by a chosen time, so
 * positions can be checked to the exact frame. The content path, asset cache, headless flag, audio
 * device and Runtime are global, so SetUp and TearDown must stay matched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavBytes.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/reflect/LoadContext.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {
// A headless world with a content folder holding one 0.5 s clip at 48 kHz.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        content_ = std::filesystem::temp_directory_path() /
                   ("bramblix-audiosource-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(content_ / "audio");
        std::ofstream(content_ / "audio" / "hum.wav", std::ios::binary)
            << testaudio::MakeWav(std::vector<float>(24000, 0.25f), 1, 48000);
        oldContent_ = Application::contentPath();
        Application::SetContentPath(content_.string());
        AssetDatabase::ClearCache();
        RegisterType<AudioSource>();
        wasHeadless_ = Application::isHeadless();
        // Set before Open, so that the tests drive the mix through Advance instead of a device
        // thread.
        Application::SetHeadless(true);
        AudioDevice::Open();
        Runtime::Get().Reset();
        Runtime::Get().CreateEmptyScene("Test");
    }
    // Undoes SetUp roughly backwards: the world is reset while the audio device is still open, and
    // the folder is deleted last.
    void TearDown() override {
        Runtime::Get().Reset();
        AudioDevice::Close();
        Application::SetHeadless(wasHeadless_);
        AssetDatabase::ClearCache();
        Application::SetContentPath(oldContent_);
        std::filesystem::remove_all(content_);
    }

    // An inactive object whose source takes the authored fields, as a scene file gives them.
    AudioSource* Authored(const nlohmann::json& fields, LoadContext& ctx) {
        GameObject* object = GameObject::Create("Speaker");
        // Inactive before the component is added, so the source cannot start under playOnAwake
        // before its clip, volume and pitch have been read.
        object->SetActive(false);
        auto* source = object->AddComponent<AudioSource>();
        const TypeInfo* type = TypeRegistry::Find("AudioSource");
        EXPECT_NE(type, nullptr);
        ReadFields(*type, static_cast<Object*>(source), fields, ctx);
        return source;
    }

    std::filesystem::path content_;
    std::string oldContent_;
    bool wasHeadless_ = false;
};
}  // namespace

TEST_F(AudioSourceTest, AuthoredSourcePlaysOnEnableAndStopsOnDisable) {
    LoadContext ctx;
    AudioSource* source = Authored({{"clip", "audio/hum.wav"}, {"volume", 0.5}, {"pitch", 2.0}, {"loop", true}}, ctx);
    ASSERT_TRUE(ctx.ok()) << ctx.errors.front();
    ASSERT_NE(source->clip(), nullptr);
    EXPECT_EQ(source->clip()->name(), "hum");
    EXPECT_EQ(source->clip()->samples(), 24000);
    EXPECT_FALSE(source->state().isPlaying());  // not before the object is active

    source->gameObject()->SetActive(true);
    EXPECT_TRUE(source->state().isPlaying());
    // Each step is 48000 / 60 = 800 frames, and pitch 2 consumes 1600 of the clip. Fifteen steps
    // use 24000, exactly its length, so the position wraps to 0 and the next step lands on 1600.
    for (int frame = 0; frame < 15; ++frame) AudioDevice::Advance(1.0 / 60);  // 12000 frames at pitch 2
    EXPECT_EQ(source->state().timeSamples(), 0);  // looped once, exactly
    EXPECT_TRUE(source->state().isPlaying());
    AudioDevice::Advance(1.0 / 60);
    EXPECT_EQ(source->state().timeSamples(), 1600);

    // Disabling does more than pause: the position goes back from 1600 to 0.
    source->SetEnabled(false);
    EXPECT_FALSE(source->state().isPlaying());
    EXPECT_EQ(source->state().timeSamples(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeOffWaitsForPlay) {
    LoadContext ctx;
    AudioSource* source = Authored({{"clip", "audio/hum.wav"}, {"playOnAwake", false}}, ctx);
    source->gameObject()->SetActive(true);
    EXPECT_FALSE(source->state().isPlaying());
    source->Play();
    // 30 steps of 800 frames reach the clip's 24000 exactly. Without loop the source stops there
    // and rewinds.
    for (int frame = 0; frame < 30; ++frame) AudioDevice::Advance(1.0 / 60);  // to the clip's end
    EXPECT_FALSE(source->state().isPlaying());
    EXPECT_EQ(source->state().timeSamples(), 0);
}

TEST_F(AudioSourceTest, CopyPlaysOnItsOwn) {
    LoadContext ctx;
    AudioSource* source = Authored({{"clip", "audio/hum.wav"}, {"volume", 0.3}, {"playOnAwake", false}}, ctx);
    source->gameObject()->SetActive(true);
    source->Play();
    AudioDevice::Advance(0.1);

    // Taken while the original is playing. The copy gets the authored fields, not the playback
    // state, and playOnAwake being false keeps it from starting by itself.
    AudioSource* copy = Instantiate(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->clip(), source->clip());
    EXPECT_FLOAT_EQ(copy->volume(), 0.3f);
    EXPECT_FALSE(copy->state().isPlaying());
    copy->Play();
    AudioDevice::Advance(0.1);
    // 0.1 s is 4800 frames. The original had that much of a head start, so it stands at 9600.
    EXPECT_EQ(copy->state().timeSamples(), 4800);
    EXPECT_EQ(source->state().timeSamples(), 9600);

    // The copy must go on from 4800 to 9600 with the original gone, so neither its playback nor
    // the shared clip may depend on that object.
    DestroyImmediate(source->gameObject());
    AudioDevice::Advance(0.1);
    EXPECT_EQ(copy->state().timeSamples(), 9600);
}

TEST_F(AudioSourceTest, MissingClipIsSilenceWithOneMessage) {
    // Created before the sources, since reading the clip field is what loads the clip and logs.
    LogCapture log;
    LoadContext ctx;
    AudioSource* a = Authored({{"clip", "audio/gone.ogg"}}, ctx);
    AudioSource* b = Authored({{"clip", "audio/gone.ogg"}}, ctx);
    // A missing clip does not count as a load error: the field still receives an unloaded clip,
    // shared by both sources.
    EXPECT_TRUE(ctx.ok());
    ASSERT_NE(a->clip(), nullptr);
    EXPECT_EQ(a->clip(), b->clip());
    EXPECT_FALSE(a->clip()->loaded());
    a->gameObject()->SetActive(true);
    // Activation and the one-shot both try to play the unloaded clip; neither may start the source
    // or add a second message.
    a->PlayOneShot(a->clip(), 1.0f);
    AudioDevice::Advance(0.1);
    EXPECT_FALSE(a->state().isPlaying());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Audio clip not found: "));
}
