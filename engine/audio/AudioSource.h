#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceState.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {

// The audio source component: a clip with volume, pitch, loop and mute, played when the component is
// enabled if playOnAwake is set, stopped when it is disabled or destroyed. Authored fields: clip (an asset
// path), volume, pitch, loop, mute, playOnAwake.
class AudioSource : public Behaviour {
public:
    static void Reflect(TypeBuilder<AudioSource>& t);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // The source as the mixer has it: playback (isPlaying, time, timeSamples) and the settings as clamped.
    // Read only: settings change through this component, so that its authored fields stay in step.
    const AudioSourceState& state() const { return state_; }
    // Seeks within the clip.
    void SetTime(float seconds) { state_.SetTime(seconds); }
    void SetTimeSamples(int samples) { state_.SetTimeSamples(samples); }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Authored values reach the fields directly (scene loading, cloning); this hands them to the mixer.
    void Apply();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    AudioSourceState state_;
};

}  // namespace engine
