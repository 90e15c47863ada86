/*
 * Bridges a component's authored fields and the mixer-side state_. The setters write through
 * state_ and copy the clamped volume and pitch back, while fields filled directly reach it only
 * through Apply, which runs on Awake, on enable and before Play or PlayOneShot. Stop, Pause and
 * UnPause go straight to state_.
 */
#include "engine/audio/AudioSource.h"

namespace engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    // Scenes naming this component may carry clip paths; make sure the asset database can read them.
    AudioClip::RegisterLoaders();
    t.Field("clip", &AudioSource::clip_)
        .Field("volume", &AudioSource::volume_)
        .Field("pitch", &AudioSource::pitch_)
        .Field("loop", &AudioSource::loop_)
        .Field("mute", &AudioSource::mute_)
        .Field("playOnAwake", &AudioSource::playOnAwake_)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

void AudioSource::Apply() {
    // Handing over the same clip changes nothing in the mixer, so a repeated Apply keeps the
    // position; a different clip stops playback and rewinds.
    state_.SetClip(clip_);
    state_.SetVolume(volume_);
    state_.SetPitch(pitch_);
    state_.SetLoop(loop_);
    state_.SetMute(mute_);
    // An authored volume of 1.5 reads back as 1, and a pitch of 5 as 3.
    volume_ = state_.volume();  // as clamped
    pitch_ = state_.pitch();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    state_.SetClip(clip_);
}

void AudioSource::SetVolume(float volume) {
    state_.SetVolume(volume);
    volume_ = state_.volume();
}

void AudioSource::SetPitch(float pitch) {
    state_.SetPitch(pitch);
    pitch_ = state_.pitch();
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    state_.SetLoop(loop);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    state_.SetMute(mute);
}

void AudioSource::Play() {
    Apply();
    state_.Play();
}

void AudioSource::Stop() { state_.Stop(); }
void AudioSource::Pause() { state_.Pause(); }
void AudioSource::UnPause() { state_.UnPause(); }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    Apply();
    state_.PlayOneShot(std::move(clip), volumeScale);
}

void AudioSource::Awake() { Apply(); }

void AudioSource::OnEnable() {
    Apply();
    if (playOnAwake_) state_.Play();
}

// Also ends the one-shots and rewinds, so a later enable starts from 0.
void AudioSource::OnDisable() { state_.Stop(); }

}  // namespace engine
