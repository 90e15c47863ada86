#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class AudioClip;

// The software mixer: 48 kHz stereo float. It holds the playback state of every audio source (its clip,
// settings, main voice and one-shot voices) and mixes them on demand. Render runs on the audio device's
// thread, or on the main thread for the silent device; everything else is called from the game thread.
// One mutex guards the state; Render holds it for one short chunk at a time, so game-thread calls wait at
// most for one chunk to be mixed.
//
// Two rules keep many loud effects from clipping. One clip sounds as at most kVoicesPerClip one-shots at
// once, over all sources: a further one takes the place of the quietest playing (of equal ones, the oldest),
// which fades out over a few milliseconds instead of clicking; a newcomer quieter than all of them is not
// started. And what the device plays, RenderMaster, goes through a soft limiter: below kLimiterKnee the mix
// passes untouched; above it one gain for both channels follows the peak level (down at once, held while
// the level stays, then back up slowly), bending the level softly towards full scale so that the output
// never exceeds it and keeps its shape instead of being flattened.
class Mixer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr float kMaxPitch = 3.0f;
    static constexpr int kVoicesPerClip = 4;
    static constexpr int kStealFadeFrames = 256;  // about 5 ms
    static constexpr float kLimiterKnee = 0.8f;

    struct Source;
    struct Voice;
    using SourceHandle = std::shared_ptr<Source>;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    SourceHandle CreateSource();
    // Stops the source and forgets it; the handle may then be dropped.
    void DestroySource(const SourceHandle& source);

    // A different clip stops the source and puts it back at the start; the same clip changes nothing.
    void SetClip(Source& source, std::shared_ptr<const AudioClip> clip);
    void SetVolume(Source& source, float volume);  // 0..1
    void SetPitch(Source& source, float pitch);    // 0..kMaxPitch; a playback rate factor
    void SetLoop(Source& source, bool loop);
    void SetMute(Source& source, bool mute);

    // Plays from the current position; a source already playing starts again from the beginning.
    void Play(Source& source);
    // Stops the clip and every one-shot and puts the position back to 0.
    void Stop(Source& source);
    // Holds the clip and the one-shots where they are; Play or UnPause goes on from there.
    void Pause(Source& source);
    void UnPause(Source& source);
    // Plays a clip once over whatever the source is playing, at the source's live volume times volumeScale.
    void PlayOneShot(Source& source, std::shared_ptr<const AudioClip> clip, float volumeScale);

    bool IsPlaying(const Source& source) const;
    bool IsPaused(const Source& source) const;
    int OneShotCount(const Source& source) const;
    // Position of the source's clip in its own samples (frames) and in seconds.
    int64_t TimeSamples(const Source& source) const;
    void SetTimeSamples(Source& source, int64_t samples);
    double Time(const Source& source) const;
    void SetTime(Source& source, double seconds);

    // Writes `frames` stereo frames (interleaved left, right) to out and moves every playing voice on: the
    // plain sum of the voices, which may exceed full scale.
    void Render(float* out, int frames);
    // Render through the master limiter: what the device plays, never beyond full scale. One thread renders
    // at a time (the device's, or the main thread for the silent device); the limiter's state is its own.
    void RenderMaster(float* out, int frames);
    int64_t renderedFrames() const;

private:
    // Hands over one-shots that have finished, so that their clips and decoders are let go on the game
    // thread and not on the audio thread.
    std::vector<Voice> TakeFinishedLocked();

    // Makes room for one more one-shot of clip at gain: false when the newcomer is the one to give way.
    bool MakeRoomLocked(const AudioClip* clip, float gain);

    mutable std::mutex mutex_;
    std::vector<SourceHandle> sources_;
    std::vector<Voice> finished_;
    int64_t renderedFrames_ = 0;
    uint64_t nextVoiceOrder_ = 0;
    std::vector<float> fadeScratch_;  // a stolen voice is mixed here, then faded into the output

    // The master limiter, touched only by the rendering thread.
    float limiterLevel_ = 0.0f;  // the peak level it follows
    int limiterHold_ = 0;        // frames left before the level may fall
};

}  // namespace engine
