#pragma once
#include <cstddef>
#include <vector>

namespace audiogen {

// Planar float samples, one vector per channel, at kSampleRate; plus the finishing steps every clip
// goes through before it is written.
class AudioBuffer {
public:
    AudioBuffer(int channels, size_t frames);

    int channels() const { return static_cast<int>(samples_.size()); }
    size_t frames() const { return samples_.empty() ? 0 : samples_[0].size(); }
    std::vector<float>& channel(int c) { return samples_[static_cast<size_t>(c)]; }
    const std::vector<float>& channel(int c) const { return samples_[static_cast<size_t>(c)]; }

    // Mixes `mono` in at `offset` with per-channel gains (only the first `channels()` are used).
    void AddMono(const std::vector<float>& mono, size_t offset, float gainLeft, float gainRight = 0.0f);
    void Resize(size_t frames);

    float Peak() const;
    double Rms() const;
    void Scale(double gain);
    void NormalizePeak(double dbfs);
    void FadeIn(double seconds);
    void FadeOut(double seconds);
    // Cuts the silent end off (below `thresholdDb`), with a short fade so the cut is not heard.
    void TrimSilence(double thresholdDb);

    // Peak limiter: brings every peak above `ceilingDb` down, reaching the needed gain `lookahead` seconds
    // ahead of the peak and letting go over `release` seconds. With `loop` the buffer is treated as
    // circular, so the gain at the seam runs on smoothly from end to start.
    void Limit(double ceilingDb, double lookahead, double release, bool loop);

    // Loop made from a render that ran on past the loop end: what rang on past the end is added onto the
    // start, as it would sound coming round the loop again, and the buffer is cut to `loopFrames`.
    void FoldTail(size_t loopFrames);
    // Loop for textures without a period (noise): the `fadeFrames` after the loop end are crossfaded into
    // the start, so the last sample runs straight on into the first. Needs loopFrames + fadeFrames frames.
    void CrossfadeLoop(size_t loopFrames, size_t fadeFrames);

private:
    std::vector<std::vector<float>> samples_;
};

}  // namespace audiogen
