/*
 * Keeps the game thread's copy of a source's settings and forwards changes to one mixer source,
 * created in the constructor and removed in the destructor. Position and playing state are not
 * stored here; those calls go to the mixer, which takes its lock. The mixer is held by raw
 * pointer, so it must outlive this object.
 */
#include "engine/audio/AudioSourceState.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace engine {

AudioSourceState::AudioSourceState() : AudioSourceState(AudioDevice::mixer()) {}

AudioSourceState::AudioSourceState(Mixer& mixer) : mixer_(&mixer), source_(mixer.CreateSource()) {}

AudioSourceState::~AudioSourceState() { mixer_->DestroySource(source_); }

// The copy gets its own source in the same mixer, since a shared handle would make both objects
// drive and destroy one source. It must exist before the assignment, because Push dereferences it.
AudioSourceState::AudioSourceState(const AudioSourceState& other)
    : mixer_(other.mixer_), source_(other.mixer_->CreateSource()) {
    *this = other;
}

AudioSourceState& AudioSourceState::operator=(const AudioSourceState& other) {
    if (this == &other) return *this;
    // mixer_ and source_ stay as they are, so playback goes on if the clip is the same and stops
    // if it differs.
    clip_ = other.clip_;
    volume_ = other.volume_;
    pitch_ = other.pitch_;
    loop_ = other.loop_;
    mute_ = other.mute_;
    playOnAwake_ = other.playOnAwake_;
    Push();
    return *this;
}

void AudioSourceState::Push() {
    mixer_->SetClip(*source_, clip_);
    mixer_->SetVolume(*source_, volume_);
    mixer_->SetPitch(*source_, pitch_);
    mixer_->SetLoop(*source_, loop_);
    mixer_->SetMute(*source_, mute_);
}

void AudioSourceState::SetClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    mixer_->SetClip(*source_, clip_);
}

void AudioSourceState::SetVolume(float volume) {
    // NaN and infinity become silence, as clamp alone would let NaN through; 1.5 becomes 1.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    mixer_->SetVolume(*source_, volume_);
}

void AudioSourceState::SetPitch(float pitch) {
    // Non-finite input falls back to normal speed; 0 is allowed and holds the position still while
    // playing.
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, Mixer::kMaxPitch) : 1.0f;
    mixer_->SetPitch(*source_, pitch_);
}

void AudioSourceState::SetLoop(bool loop) {
    loop_ = loop;
    mixer_->SetLoop(*source_, loop);
}

void AudioSourceState::SetMute(bool mute) {
    mute_ = mute;
    mixer_->SetMute(*source_, mute);
}

float AudioSourceState::time() const { return static_cast<float>(mixer_->Time(*source_)); }
void AudioSourceState::SetTime(float seconds) { mixer_->SetTime(*source_, seconds); }
int AudioSourceState::timeSamples() const { return static_cast<int>(mixer_->TimeSamples(*source_)); }
void AudioSourceState::SetTimeSamples(int samples) { mixer_->SetTimeSamples(*source_, samples); }
bool AudioSourceState::isPlaying() const { return mixer_->IsPlaying(*source_); }

void AudioSourceState::Play() { mixer_->Play(*source_); }
void AudioSourceState::Stop() { mixer_->Stop(*source_); }
void AudioSourceState::Pause() { mixer_->Pause(*source_); }
void AudioSourceState::UnPause() { mixer_->UnPause(*source_); }

void AudioSourceState::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    mixer_->PlayOneShot(*source_, std::move(clip), volumeScale);
}

}  // namespace engine
