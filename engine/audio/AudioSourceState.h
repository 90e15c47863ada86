#pragma once
#include <memory>

#include "engine/audio/Mixer.h"

namespace engine {

class AudioClip;

// One audio source as the game drives it: a clip with volume, pitch, loop and mute, a position in seconds
// and in samples, and one-shots played over it. Settings live here, on the game thread, and are handed to
// the mixer as they change; the playback state (playing, position) is the mixer's and is read from it.
// A clip that plays to its end stops the source and puts its position back to 0.
class AudioSourceState {
public:
    AudioSourceState();  // plays through AudioDevice::mixer()
    explicit AudioSourceState(Mixer& mixer);
    ~AudioSourceState();
    // A copy takes the settings (clip, volume, pitch, loop, mute, play on awake), not the playback.
    AudioSourceState(const AudioSourceState& other);
    AudioSourceState& operator=(const AudioSourceState& other);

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
    // Read by whoever owns the source (the component plays on enable when it is set).
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int samples);
    bool isPlaying() const;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

private:
    void Push();

    Mixer* mixer_;
    Mixer::SourceHandle source_;
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
};

}  // namespace engine
