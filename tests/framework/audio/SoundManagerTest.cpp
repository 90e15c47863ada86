/*
 * Checks the sound effect service by what reaches the mix: which keys play, how loud, and what is
 * logged when one cannot. Service() creates the SoundManager, hands it the library and runs one
 * frame, after which the static play calls can be used. MixLevel reads one frame of a clip whose
 * samples are all 0.5, so a level is a plain product: 0.5 * the entry's 0.5 * further factors.
 * One-shots add up, so loops over cases first advance the device by a second, which ends the 0.5 s
 * clip of the case before.
 */
#include "framework/audio/SoundManager.h"

#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "framework/audio/AudioServiceFixture.h"

using OrvandiLib::Audio::SoundManager;

namespace {

class SoundManagerTest : public audio_test::AudioServiceTest {
protected:
    void SetUp() override {
        AudioServiceTest::SetUp();
        auto lib = std::make_shared<SoundManager::Library>();
        (*lib)["hit"] = {true, Constant("hit", 0.5f), 0.5f};
        (*lib)["off"] = {false, nullptr, 1.0f};
        (*lib)["empty"] = {true, nullptr, 1.0f};
        library_ = lib;
    }
    // The service as start-up leaves it: created, registry handed over, first frame run.
    SoundManager* Service() {
        auto* service = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        service->SetSFXLibrary(library_);
        Frames(1);
        return service;
    }
    std::shared_ptr<const SoundManager::Library> library_;
};

TEST_F(SoundManagerTest, ChecksRunInOrderWithTheirWarnings) {
    Service();
    struct Case {
        const char* key;
        const char* warning;  // null: no message
        float level;          // of the mix right after the call
    };
    // With no preferences stored the source volume is 1, so "hit" gives 0.5 * 0.5 = 0.25.
    const Case cases[] = {
        {"hit", nullptr, 0.5f * 0.5f},
        {"nope", "Trying to play SFX nope that is not registered", 0.0f},
        // Disabled comes before the clip check: no clip and still no message.
        {"off", nullptr, 0.0f},
        {"empty", "Trying to play SFX empty that has AudioClip null", 0.0f},
        // Names match exactly.
        {"Hit", "Trying to play SFX Hit that is not registered", 0.0f},
    };
    for (const Case& c : cases) {
        engine::AudioDevice::Advance(1.0);  // let earlier one-shots end
        engine::LogCapture log;
        SoundManager::PlaySFX(c.key);
        EXPECT_FLOAT_EQ(MixLevel(), c.level) << c.key;
        if (c.warning) {
            ASSERT_EQ(log.Lines().size(), 1u) << c.key;
            EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
            EXPECT_EQ(log.Lines()[0].text, c.warning);
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.key;
        }
    }
}

TEST_F(SoundManagerTest, VolumeScalesTheEntryAndOneShotsOverlap) {
    Service();
    SoundManager::PlaySFX("hit", 0.5f);
    SoundManager::PlaySFX("hit");
    // Both clips sound at once: 0.25 * 0.5 = 0.125 plus 0.25 * 1 makes 0.375.
    EXPECT_FLOAT_EQ(MixLevel(), 0.5f * 0.5f * (0.5f + 1.0f));
}

TEST_F(SoundManagerTest, PreferencesSetTheSourceVolume) {
    struct Case {
        const char* prefs;  // prefs.json as the store keeps it
        float sourceVolume;
    };
    // Mute takes effect for the stored integer 1; an integer 2 or a float 1 leaves the volume at
    // 1.
    const Case cases[] = {
        {R"({})", 1.0f},
        {R"({"SFXVolume": {"float": 0.4}})", 0.4f},
        {R"({"SFXVolume": {"float": 0.4}, "SFXMute": {"int": 1}})", 0.0f},
        {R"({"SFXMute": {"int": 2}})", 1.0f},
        // Values stored under another type read as unset.
        {R"({"SFXVolume": {"string": "loud"}, "SFXMute": {"float": 1}})", 1.0f},
    };
    for (const Case& c : cases) {
        // The reset drops the service of the case before; beside it, the new one would count as a
        // later service and destroy its own object.
        engine::Runtime::Get().Reset();
        engine::Runtime::Get().CreateEmptyScene("Load");
        // The temporary stream closes at the end of this statement, so the text is in the file
        // when Reload reads it.
        std::ofstream(data_ / "prefs.json") << c.prefs;
        engine::PlayerPrefs::Reload();
        Service();
        auto* source = SoundManager::Instance->GetComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_FLOAT_EQ(source->volume(), c.sourceVolume) << c.prefs;
        engine::AudioDevice::Advance(1.0);
        SoundManager::PlaySFX("hit");
        EXPECT_FLOAT_EQ(MixLevel(), 0.25f * c.sourceVolume) << c.prefs;
    }
}

TEST_F(SoundManagerTest, MutedEffectsStillWarn) {
    engine::PlayerPrefs::SetInt("SFXMute", 1);
    Service();
    engine::LogCapture log;
    SoundManager::PlaySFX("button_press");
    EXPECT_TRUE(log.Contains("Trying to play SFX button_press that is not registered"));
}

TEST_F(SoundManagerTest, UpdateVolumeTakesANewSliderValue) {
    SoundManager* service = Service();
    engine::PlayerPrefs::SetFloat("SFXVolume", 0.25f);
    SoundManager::PlaySFX("hit");
    // This 0.25 is the full level, 0.5 * 0.5 * 1, and just happens to equal the preference. The
    // same one-shot, still playing, then drops to 0.0625, so the new volume also reaches sounds
    // already started.
    EXPECT_FLOAT_EQ(MixLevel(), 0.25f);  // not before UpdateVolume
    service->UpdateVolume();
    EXPECT_FLOAT_EQ(MixLevel(), 0.25f * 0.25f);
}

TEST_F(SoundManagerTest, DistanceFromTheMainCameraScales3DEffects) {
    Service();
    engine::GameObject* camera = engine::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    ASSERT_EQ(engine::Camera::main(), camera->GetComponent<engine::Camera>());
    camera->transform()->SetPosition({1.0f, 2.0f, -10.0f});
    engine::GameObject* prop = engine::GameObject::Create("Prop");
    struct Case {
        engine::Vector3 offset;
        float factor;
    };
    // The factor is 1 / distance, held at 1 within one unit: {0.6, 0, 0} stays at 1, and {3, 4, 0}
    // is 5 units away, which gives 0.2. Depth counts too, as {0, 0, 4} gives 0.25.
    const Case cases[] = {
        {{0, 0, 0}, 1.0f}, {{0.6f, 0, 0}, 1.0f}, {{0, 1, 0}, 1.0f}, {{2, 0, 0}, 0.5f}, {{0, 0, 4}, 0.25f},
        {{3, 4, 0}, 0.2f},
    };
    for (const Case& c : cases) {
        engine::AudioDevice::Advance(1.0);
        prop->transform()->SetPosition(camera->transform()->position() + c.offset);
        SoundManager::Play3DSFX("hit", prop->transform(), 0.8f);
        EXPECT_FLOAT_EQ(MixLevel(), 0.25f * 0.8f * c.factor) << c.offset;
    }
}

TEST_F(SoundManagerTest, ALaterServiceDestroysItsOwnObject) {
    SoundManager* first = Service();
    engine::Runtime::Get().CreateEmptyScene("MainMenu");
    engine::GameObject::Create("Other")->AddComponent<SoundManager>();
    Frames(1);
    // The first service lives in the scene that outlasts loads, so it is still the Instance after
    // MainMenu is created. The newcomer loses its whole object, not just the component.
    EXPECT_EQ(SoundManager::Instance.get(), first);
    EXPECT_EQ(engine::GameObject::Find("Other"), nullptr);
    EXPECT_EQ(first->gameObject()->scene(), engine::Runtime::Get().dontDestroyOnLoadScene());
    EXPECT_EQ(first->library(), library_);
}

}  // namespace
