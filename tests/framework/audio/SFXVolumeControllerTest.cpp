/*
 * Checks that a controller puts a library entry's clip and volume onto the audio source beside it,
 * and follows the preferences from frame to frame. SetUp gives a SoundManager one enabled and one
 * disabled entry, and Looping() builds a source with a controller for a given key. The source is
 * read after Frames has run; its volume is then the SFXVolume preference times the entry's own.
 */
#include "framework/audio/SFXVolumeController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "framework/audio/AudioServiceFixture.h"
#include "framework/audio/SoundManager.h"

using OrvandiLib::Audio::SFXVolumeController;
using OrvandiLib::Audio::SoundManager;

namespace {

class SFXVolumeControllerTest : public audio_test::AudioServiceTest {
protected:
    void SetUp() override {
        // The base goes first: it resets the runtime and creates the scene for the SoundManager's
        // object.
        AudioServiceTest::SetUp();
        auto lib = std::make_shared<SoundManager::Library>();
        (*lib)["car nitro"] = {true, Constant("nitro", 1.0f), 0.5f};
        (*lib)["quiet"] = {false, Constant("quiet", 1.0f), 1.0f};
        engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>()->SetSFXLibrary(lib);
        nitro_ = lib->at("car nitro").audioClip;
    }
    engine::AudioSource* Looping(const std::string& sfxId) {
        engine::GameObject* object = engine::GameObject::Create("Boost");
        object->SetActive(false);
        auto* source = object->AddComponent<engine::AudioSource>();
        source->SetLoop(true);
        source->SetPlayOnAwake(false);
        // The key is set while the object is inactive, so the controller has it before it is
        // switched on.
        object->AddComponent<SFXVolumeController>()->sfxId = sfxId;
        object->SetActive(true);
        return source;
    }
    std::shared_ptr<engine::AudioClip> nitro_;
};

TEST_F(SFXVolumeControllerTest, GivesTheEntrysClipAndThePreferenceVolumeEveryFrame) {
    engine::PlayerPrefs::SetFloat("SFXVolume", 0.8f);
    engine::AudioSource* source = Looping("car nitro");
    Frames(1);
    EXPECT_EQ(source->clip(), nitro_);
    EXPECT_FLOAT_EQ(source->volume(), 0.8f * 0.5f);
    EXPECT_FALSE(source->state().isPlaying());  // starting is the source's own business

    engine::PlayerPrefs::SetInt("SFXMute", 1);
    Frames(1);
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    engine::PlayerPrefs::SetInt("SFXMute", 0);
    engine::PlayerPrefs::SetFloat("SFXVolume", 0.2f);
    Frames(1);
    EXPECT_FLOAT_EQ(source->volume(), 0.2f * 0.5f);
}

TEST_F(SFXVolumeControllerTest, DisabledAndUnknownEntriesAreSilent) {
    engine::AudioSource* disabled = Looping("quiet");
    // The capture covers three frames of both controllers, so a count of one shows that the
    // unknown key is reported once, not per frame, and the disabled entry not at all.
    engine::LogCapture log;
    engine::AudioSource* unknown = Looping("car nitr0");
    Frames(3);
    EXPECT_FLOAT_EQ(disabled->volume(), 0.0f);
    EXPECT_FLOAT_EQ(unknown->volume(), 0.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("Trying to play SFX car nitr0 that is not registered"));
}

}  // namespace
