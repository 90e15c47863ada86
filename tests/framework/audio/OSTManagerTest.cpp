/*
 * Drives the music player through whole frames and checks the clip, sample position and volume
 * left on its audio source. Player() builds the player and stores its source in source_, so it has
 * to be called first. Frames runs the game and then moves the audio on by the same time, which
 * makes positions exact: one frame of 1/60 s is 800 samples at 48000 Hz.
 */
#include "framework/audio/OSTManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "framework/audio/AudioServiceFixture.h"

using OrvandiLib::Audio::OSTManager;

namespace {

class OSTManagerTest : public audio_test::AudioServiceTest {
protected:
    // The player as the start-up scene authors it: a source at volume 0.8 that does not loop by itself.
    OSTManager* Player() {
        // The object stays inactive while it is put together, so the source has its volume and
        // play-on-awake setting before the player is switched on.
        engine::GameObject* object = engine::GameObject::Create("OSTManager");
        object->SetActive(false);
        auto* source = object->AddComponent<engine::AudioSource>();
        source->SetVolume(0.8f);
        source->SetPlayOnAwake(false);
        object->AddComponent<OSTManager>();
        object->SetActive(true);
        source_ = source;
        return OSTManager::Instance.get();
    }
    engine::AudioSource* source_ = nullptr;
};

TEST_F(OSTManagerTest, TheSameClipGoesOnWhereItIs) {
    OSTManager* player = Player();
    auto song = Constant("menu_meadow", 2.0f);
    engine::LogCapture log;
    player->PlayClip(song);
    Frames(30);
    int position = source_->state().timeSamples();
    EXPECT_EQ(position, 24000);
    player->PlayClip(song);
    player->PlayClip(nullptr);
    EXPECT_EQ(source_->state().timeSamples(), position);
    EXPECT_TRUE(source_->state().isPlaying());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Music changed to menu_meadow");

    auto other = Constant("drive_turbo", 2.0f);
    player->PlayClip(other);
    EXPECT_EQ(source_->clip(), other);
    EXPECT_EQ(source_->state().timeSamples(), 0);
    EXPECT_TRUE(log.Contains("Music changed to drive_turbo"));
}

TEST_F(OSTManagerTest, ASongThatEndedStartsAgain) {
    OSTManager* player = Player();
    auto song = Constant("short", 0.25f);
    player->PlayClip(song);
    Frames(15);  // exactly its length: the engine stops it at sample 0
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->IsOnFirstSample());
    // The player restarts the ended song within RunFrame, so this frame already plays 800 samples;
    // with the five below that makes 4800.
    Frames(1);
    EXPECT_TRUE(player->IsPlaying());
    Frames(5);
    EXPECT_EQ(source_->state().timeSamples(), 6 * 800);
}

TEST_F(OSTManagerTest, PreferencesAreAppliedEveryFrameAndMuteKeepsTheSongRunning) {
    OSTManager* player = Player();
    player->PlayClip(Constant("song", 5.0f));
    Frames(1);
    EXPECT_FLOAT_EQ(source_->volume(), 0.8f);
    engine::PlayerPrefs::SetFloat("BGMVolume", 0.5f);
    Frames(1);
    // The preference scales the authored volume, 0.8 * 0.5 = 0.4, and not the last result, which
    // would shrink frame by frame.
    EXPECT_FLOAT_EQ(source_->volume(), 0.4f);
    engine::PlayerPrefs::SetInt("BGMMute", 1);
    Frames(60);
    EXPECT_FLOAT_EQ(source_->volume(), 0.0f);
    EXPECT_TRUE(player->IsPlaying());
    int position = source_->state().timeSamples();
    engine::PlayerPrefs::SetInt("BGMMute", 0);
    Frames(1);
    EXPECT_FLOAT_EQ(source_->volume(), 0.4f);
    EXPECT_EQ(source_->state().timeSamples(), position + 800);  // resumed mid-song
}

TEST_F(OSTManagerTest, BufferedSongComesBackAtItsPosition) {
    OSTManager* player = Player();
    auto song = Constant("song", 5.0f);
    player->PlayClip(song);
    Frames(60);
    player->BufferOST();
    player->PlayClip(Constant("jingle", 1.0f));
    Frames(10);
    player->UnbufferOST();
    EXPECT_EQ(source_->clip(), song);
    // No frame runs after UnbufferOST, so this is the buffered 60 * 800 = 48000, without the
    // jingle's ten frames.
    EXPECT_EQ(source_->state().timeSamples(), 48000);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_FALSE(player->IsOnLastSample());
}

}  // namespace
