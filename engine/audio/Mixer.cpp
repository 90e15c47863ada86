#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VorbisStream.h"

namespace engine {
namespace {
// Render mixes in chunks of this many frames, taking the lock for each, so that the game thread never waits
// long for it.
constexpr int kChunkFrames = 256;
// The master limiter: how long a peak holds the gain, and how quickly the level falls after that (the time
// constant of its fall, in frames); peaks within a hair of the level it follows renew the hold, so that a
// steady loud sound gets one steady gain.
constexpr int kLimiterHoldFrames = 2400;  // 50 ms
constexpr float kLimiterRelease = 0.99989584f;  // exp(-1 / (0.2 s * 48000))
constexpr float kLimiterRenew = 0.99f;
// The limiter's ceiling, a hair under full scale so that rounding never lands beyond it.
constexpr float kLimiterCeiling = 0.999f;
// A streaming voice decodes at least this many frames at a time.
constexpr int64_t kStreamWindowFrames = 4096;

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

// One thing playing: the source's clip, or one of its one-shots. The position is kept as a start point and
// the output frames mixed since then, so that it never drifts: 48000 output frames of a 44.1 kHz clip at
// pitch 1 are exactly 44100 samples, however they were split into chunks.
struct Mixer::Voice {
    std::shared_ptr<const AudioClip> clip;
    float volumeScale = 1.0f;
    uint64_t order = 0;   // one-shots: when it started, for the per-clip limit
    int fadeLeft = -1;    // one-shots: frames of fade left once it was stolen; -1 while it plays on
    double anchor = 0.0;
    int64_t sinceAnchor = 0;

    // Streamed clips: the decoder and a window of decoded frames [windowStart, windowStart + windowFrames).
    std::unique_ptr<VorbisStream> stream;
    std::vector<float> window;
    int64_t windowStart = 0;
    int64_t windowFrames = 0;
    int64_t streamNext = 0;  // the frame the decoder gives next; -1 when unknown

    double Position(double rate) const {
        return anchor + static_cast<double>(sinceAnchor) * rate / Mixer::kSampleRate;
    }
    void SetPosition(double position) {
        anchor = position;
        sinceAnchor = 0;
    }
};

struct Mixer::Source {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playing = false;
    bool paused = false;
    Voice main;
    std::vector<Voice> oneShots;
};

namespace {
using Voice = Mixer::Voice;

double RateOf(const AudioClip& clip, float pitch) { return static_cast<double>(clip.frequency()) * pitch; }

// Makes sure the streaming window holds frames first..last (last < clip length). Frames the decoder cannot
// deliver (a damaged file, a file gone missing) are silence, so positions stay what they would be.
void EnsureWindow(Voice& voice, const AudioClip& clip, int64_t first, int64_t last) {
    if (voice.windowFrames > 0 && first >= voice.windowStart && last < voice.windowStart + voice.windowFrames) return;
    const int channels = clip.mixChannels();
    const int64_t capacity = std::max(last - first + 1, kStreamWindowFrames);
    if (voice.window.size() < static_cast<size_t>(capacity * channels)) {
        voice.window.resize(static_cast<size_t>(capacity * channels));
    }
    const int64_t windowEnd = voice.windowStart + voice.windowFrames;
    int64_t keep = 0;
    if (voice.windowFrames > 0 && first >= voice.windowStart && first <= windowEnd && voice.streamNext == windowEnd) {
        // Playing on: keep the tail, decode what follows.
        keep = windowEnd - first;
        std::memmove(voice.window.data(), voice.window.data() + (first - voice.windowStart) * channels,
            static_cast<size_t>(keep * channels) * sizeof(float));
    } else if (voice.streamNext != first) {
        voice.streamNext = voice.stream && voice.stream->Seek(first) ? first : -1;
    }
    voice.windowStart = first;
    voice.windowFrames = keep;
    const int64_t want = std::min(capacity, static_cast<int64_t>(clip.samples()) - first);
    while (voice.windowFrames < want) {
        int got = 0;
        if (voice.stream && voice.streamNext >= 0) {
            got = voice.stream->Read(voice.window.data() + voice.windowFrames * channels,
                static_cast<int>(want - voice.windowFrames), channels);
        }
        if (got <= 0) {
            std::fill(voice.window.begin() + voice.windowFrames * channels, voice.window.begin() + want * channels, 0.0f);
            voice.windowFrames = want;
            voice.streamNext = -1;
            break;
        }
        voice.windowFrames += got;
        voice.streamNext += got;
    }
}

// Adds `count` frames of linearly interpolated samples, starting at clip position p0 and moving `step` clip
// frames per output frame. Frame i of the clip is data[(i - base) * C].
template <int C>
void MixFrames(const float* data, int64_t base, int64_t last, double p0, double step, int count, float gain,
    float* out) {
    for (int i = 0; i < count; ++i) {
        const double p = p0 + i * step;
        int64_t i0 = static_cast<int64_t>(p);
        const float f = static_cast<float>(p - static_cast<double>(i0));
        if (i0 > last) i0 = last;
        const int64_t i1 = i0 < last ? i0 + 1 : last;
        const float* a = data + (i0 - base) * C;
        const float* b = data + (i1 - base) * C;
        if constexpr (C == 1) {
            const float s = (a[0] + (b[0] - a[0]) * f) * gain;
            out[i * 2] += s;
            out[i * 2 + 1] += s;
        } else {
            out[i * 2] += (a[0] + (b[0] - a[0]) * f) * gain;
            out[i * 2 + 1] += (a[1] + (b[1] - a[1]) * f) * gain;
        }
    }
}

// Mixes `frames` frames of a voice into out. Returns true when a voice that does not loop has reached the
// end of its clip (it has then stopped, having mixed everything up to the end).
bool MixVoice(Voice& voice, float gain, float pitch, bool loop, float* out, int frames) {
    const AudioClip& clip = *voice.clip;
    const int64_t length = clip.samples();
    if (length <= 0) return !loop;
    const double rate = RateOf(clip, pitch);
    const double step = rate / Mixer::kSampleRate;
    int done = 0;
    for (;;) {
        const double p0 = voice.Position(rate);
        if (p0 >= static_cast<double>(length)) {
            if (!loop) return true;
            voice.SetPosition(std::fmod(p0, static_cast<double>(length)));
            continue;
        }
        if (done == frames) return false;
        int count = frames - done;
        if (step > 0) {
            const double untilEnd = std::ceil((static_cast<double>(length) - p0) / step);
            if (untilEnd < count) count = std::max(1, static_cast<int>(untilEnd));
        }
        if (gain > 0) {
            const int64_t last = length - 1;
            const float* data = clip.frames();
            int64_t base = 0;
            if (clip.isStreamed()) {
                const int64_t first = std::min(static_cast<int64_t>(p0), last);
                const int64_t lastNeeded = std::min(static_cast<int64_t>(p0 + (count - 1) * step) + 1, last);
                EnsureWindow(voice, clip, first, lastNeeded);
                data = voice.window.data();
                base = voice.windowStart;
            }
            if (clip.mixChannels() == 1) {
                MixFrames<1>(data, base, last, p0, step, count, gain, out + done * 2);
            } else {
                MixFrames<2>(data, base, last, p0, step, count, gain, out + done * 2);
            }
        }
        voice.sinceAnchor += count;
        done += count;
    }
}

void RebasePosition(Voice& voice, float oldPitch) {
    if (voice.clip) voice.SetPosition(voice.Position(RateOf(*voice.clip, oldPitch)));
}
}  // namespace

Mixer::Mixer() {
    finished_.reserve(64);
    fadeScratch_.resize(static_cast<size_t>(kChunkFrames) * kChannels);
}
Mixer::~Mixer() = default;

std::vector<Voice> Mixer::TakeFinishedLocked() {
    std::vector<Voice> taken;
    if (finished_.empty()) return taken;
    taken.reserve(64);
    taken.swap(finished_);
    return taken;
}

Mixer::SourceHandle Mixer::CreateSource() {
    auto source = std::make_shared<Source>();
    std::lock_guard lock(mutex_);
    sources_.push_back(source);
    return source;
}

void Mixer::DestroySource(const SourceHandle& source) {
    std::vector<Voice> finished;
    std::lock_guard lock(mutex_);
    finished = TakeFinishedLocked();
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it != sources_.end()) {
        *it = std::move(sources_.back());
        sources_.pop_back();
    }
}

void Mixer::SetClip(Source& source, std::shared_ptr<const AudioClip> clip) {
    if (clip && !clip->isStreamed()) clip->frames();  // decoded here, never under the lock
    Voice old;  // a decoder being replaced closes after the lock is released
    std::lock_guard lock(mutex_);
    if (source.clip == clip) return;
    old = std::move(source.main);
    source.main = Voice();
    source.main.clip = clip;
    source.clip = std::move(clip);
    source.playing = false;
    source.paused = false;
}

void Mixer::SetVolume(Source& source, float volume) {
    std::lock_guard lock(mutex_);
    source.volume = Clamp01(volume);
}

void Mixer::SetPitch(Source& source, float pitch) {
    const float clamped = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, kMaxPitch) : 1.0f;
    std::lock_guard lock(mutex_);
    if (clamped == source.pitch) return;
    RebasePosition(source.main, source.pitch);
    for (Voice& voice : source.oneShots) RebasePosition(voice, source.pitch);
    source.pitch = clamped;
}

void Mixer::SetLoop(Source& source, bool loop) {
    std::lock_guard lock(mutex_);
    source.loop = loop;
}

void Mixer::SetMute(Source& source, bool mute) {
    std::lock_guard lock(mutex_);
    source.mute = mute;
}

void Mixer::Play(Source& source) {
    std::unique_lock lock(mutex_);
    if (!source.clip) return;
    if (source.clip->isStreamed() && !source.main.stream) {
        // Opening the file is slow; do it without holding up the mixer.
        auto clip = source.clip;
        lock.unlock();
        auto stream = clip->OpenStream();
        lock.lock();
        if (source.clip != clip) return;
        if (!source.main.stream) {
            source.main.stream = std::move(stream);
            source.main.streamNext = 0;
            source.main.windowFrames = 0;
        }
    }
    if (source.playing && !source.paused) source.main.SetPosition(0);
    source.playing = true;
    source.paused = false;
}

void Mixer::Stop(Source& source) {
    std::vector<Voice> finished;
    std::vector<Voice> stopped;
    std::lock_guard lock(mutex_);
    finished = TakeFinishedLocked();
    source.playing = false;
    source.paused = false;
    source.main.SetPosition(0);
    stopped.swap(source.oneShots);
}

void Mixer::Pause(Source& source) {
    std::lock_guard lock(mutex_);
    source.paused = true;
}

void Mixer::UnPause(Source& source) {
    std::lock_guard lock(mutex_);
    source.paused = false;
}

bool Mixer::MakeRoomLocked(const AudioClip* clip, float gain) {
    Voice* victim = nullptr;
    float victimGain = 0.0f;
    int playing = 0;
    for (const SourceHandle& handle : sources_) {
        Source& other = *handle;
        const float sourceGain = other.mute ? 0.0f : other.volume;
        for (Voice& voice : other.oneShots) {
            if (voice.clip.get() != clip || voice.fadeLeft >= 0) continue;
            ++playing;
            const float g = sourceGain * voice.volumeScale;
            if (!victim || g < victimGain || (g == victimGain && voice.order < victim->order)) {
                victim = &voice;
                victimGain = g;
            }
        }
    }
    if (playing < kVoicesPerClip) return true;
    if (gain < victimGain) return false;
    victim->fadeLeft = kStealFadeFrames;
    return true;
}

void Mixer::PlayOneShot(Source& source, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) return;
    Voice voice;  // declared before the lock: a voice that is not started closes its decoder after it
    voice.clip = clip;
    voice.volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    if (clip->isStreamed()) {
        voice.stream = clip->OpenStream();
    } else {
        clip->frames();  // decoded here, never under the lock
    }
    std::vector<Voice> finished;
    std::lock_guard lock(mutex_);
    finished = TakeFinishedLocked();
    const float gain = (source.mute ? 0.0f : source.volume) * voice.volumeScale;
    if (!MakeRoomLocked(clip.get(), gain)) return;
    voice.order = nextVoiceOrder_++;
    source.oneShots.push_back(std::move(voice));
}

bool Mixer::IsPlaying(const Source& source) const {
    std::lock_guard lock(mutex_);
    return source.playing && !source.paused;
}

bool Mixer::IsPaused(const Source& source) const {
    std::lock_guard lock(mutex_);
    return source.playing && source.paused;
}

int Mixer::OneShotCount(const Source& source) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(source.oneShots.size());
}

int64_t Mixer::TimeSamples(const Source& source) const {
    std::lock_guard lock(mutex_);
    if (!source.clip) return 0;
    const double position = source.main.Position(RateOf(*source.clip, source.pitch));
    return std::clamp(static_cast<int64_t>(position), int64_t{0}, static_cast<int64_t>(source.clip->samples()));
}

void Mixer::SetTimeSamples(Source& source, int64_t samples) {
    std::lock_guard lock(mutex_);
    if (!source.clip) return;
    source.main.SetPosition(static_cast<double>(std::clamp(samples, int64_t{0}, int64_t{source.clip->samples()})));
}

double Mixer::Time(const Source& source) const {
    std::lock_guard lock(mutex_);
    if (!source.clip) return 0.0;
    const double position = source.main.Position(RateOf(*source.clip, source.pitch));
    return std::min(position, static_cast<double>(source.clip->samples())) / source.clip->frequency();
}

void Mixer::SetTime(Source& source, double seconds) {
    std::lock_guard lock(mutex_);
    if (!source.clip) return;
    const double length = source.clip->samples();
    const double position = std::isfinite(seconds) ? seconds * source.clip->frequency() : 0.0;
    source.main.SetPosition(std::clamp(position, 0.0, length));
}

void Mixer::Render(float* out, int frames) {
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * kChannels, 0.0f);
    for (int done = 0; done < frames;) {
        const int count = std::min(kChunkFrames, frames - done);
        float* chunk = out + static_cast<ptrdiff_t>(done) * kChannels;
        std::lock_guard lock(mutex_);
        for (const SourceHandle& handle : sources_) {
            Source& source = *handle;
            if (source.paused) continue;
            const float gain = source.mute ? 0.0f : source.volume;
            if (source.playing && source.main.clip && MixVoice(source.main, gain, source.pitch, source.loop, chunk, count)) {
                // Played to its end: the source stops and rewinds.
                source.playing = false;
                source.main.SetPosition(0);
            }
            for (size_t i = 0; i < source.oneShots.size();) {
                Voice& voice = source.oneShots[i];
                bool ended = false;
                if (voice.fadeLeft >= 0) {
                    // Stolen: mixed aside, then faded into the output.
                    std::fill(fadeScratch_.begin(), fadeScratch_.begin() + count * kChannels, 0.0f);
                    ended = MixVoice(voice, gain * voice.volumeScale, source.pitch, false, fadeScratch_.data(), count);
                    const int fading = std::min(count, voice.fadeLeft);
                    for (int f = 0; f < fading; ++f) {
                        const float w = static_cast<float>(voice.fadeLeft - f) / kStealFadeFrames;
                        chunk[f * 2] += fadeScratch_[static_cast<size_t>(f) * 2] * w;
                        chunk[f * 2 + 1] += fadeScratch_[static_cast<size_t>(f) * 2 + 1] * w;
                    }
                    voice.fadeLeft -= fading;
                    ended = ended || voice.fadeLeft == 0;
                } else {
                    ended = MixVoice(voice, gain * voice.volumeScale, source.pitch, false, chunk, count);
                }
                if (ended) {
                    finished_.push_back(std::move(voice));
                    source.oneShots.erase(source.oneShots.begin() + static_cast<ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }
        }
        renderedFrames_ += count;
        done += count;
    }
}

void Mixer::RenderMaster(float* out, int frames) {
    Render(out, frames);
    for (int i = 0; i < frames; ++i) {
        float& l = out[i * 2];
        float& r = out[i * 2 + 1];
        if (!std::isfinite(l)) l = 0.0f;
        if (!std::isfinite(r)) r = 0.0f;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        if (peak >= limiterLevel_ * kLimiterRenew) {
            limiterLevel_ = std::max(limiterLevel_, peak);
            limiterHold_ = kLimiterHoldFrames;
        } else if (limiterHold_ > 0) {
            --limiterHold_;
        } else {
            limiterLevel_ = peak + (limiterLevel_ - peak) * kLimiterRelease;
        }
        if (limiterLevel_ <= kLimiterKnee) continue;
        // Above the knee the level bends towards the ceiling; every sample is at most the level, so at
        // most the bent level.
        const float span = kLimiterCeiling - kLimiterKnee;
        const float bent = kLimiterKnee + span * std::tanh((limiterLevel_ - kLimiterKnee) / span);
        const float gain = bent / limiterLevel_;
        l *= gain;
        r *= gain;
    }
}

int64_t Mixer::renderedFrames() const {
    std::lock_guard lock(mutex_);
    return renderedFrames_;
}

}  // namespace engine
