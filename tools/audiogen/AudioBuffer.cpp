/*
 * Mixes mono sounds into planar float channels and finishes the result in place: levels, fades,
 * trimming, limiting and loop making. The steps share the same sample vectors, and the frame count
 * is read from the first channel, so all channels must keep the same length. Each step works on
 * what the one before left, so order matters: a gain applied after Limit moves the peaks away from
 * its ceiling.
 */
#include "AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "Dsp.h"

namespace audiogen {

AudioBuffer::AudioBuffer(int channels, size_t frames)
    : samples_(static_cast<size_t>(channels), std::vector<float>(frames, 0.0f))
{
}

void AudioBuffer::AddMono(const std::vector<float>& mono, size_t offset, float gainLeft, float gainRight)
{
    const float gains[2] = {gainLeft, gainRight};
    for (size_t c = 0; c < samples_.size() && c < 2; ++c) {
        std::vector<float>& out = samples_[c];
        // Checked before the subtraction below, which would wrap round for an offset past the end.
        // The buffer never grows here: with 100 frames, offset 90 and 20 mono samples, only the
        // first 10 are mixed in.
        if (offset >= out.size()) continue;
        const size_t n = std::min(mono.size(), out.size() - offset);
        for (size_t i = 0; i < n; ++i) out[offset + i] += mono[i] * gains[c];
    }
}

void AudioBuffer::Resize(size_t frames)
{
    for (auto& ch : samples_) ch.resize(frames, 0.0f);
}

float AudioBuffer::Peak() const
{
    float peak = 0.0f;
    for (const auto& ch : samples_)
        for (float s : ch) peak = std::max(peak, std::fabs(s));
    return peak;
}

double AudioBuffer::Rms() const
{
    double sum = 0.0;
    size_t n = 0;
    for (const auto& ch : samples_) {
        for (float s : ch) sum += static_cast<double>(s) * s;
        n += ch.size();
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

void AudioBuffer::Scale(double gain)
{
    for (auto& ch : samples_)
        for (float& s : ch) s = static_cast<float>(s * gain);
}

void AudioBuffer::NormalizePeak(double dbfs)
{
    const float peak = Peak();
    // Silence is left alone, as no gain could raise it and the division would be by zero.
    if (peak > 0.0f) Scale(DbToGain(dbfs) / peak);
}

void AudioBuffer::FadeIn(double seconds)
{
    const size_t n = std::min(frames(), SecondsToFrames(seconds));
    // The ramp starts at 0 and stops one step short of 1, for n = 4: 0, 0.25, 0.5, 0.75. With n at
    // zero the loop does not run, so nothing is divided by it.
    for (auto& ch : samples_)
        for (size_t i = 0; i < n; ++i) ch[i] *= static_cast<float>(static_cast<double>(i) / static_cast<double>(n));
}

void AudioBuffer::FadeOut(double seconds)
{
    const size_t total = frames();
    const size_t n = std::min(total, SecondsToFrames(seconds));
    for (auto& ch : samples_)
        for (size_t i = 0; i < n; ++i) {
            const double w = static_cast<double>(i + 1) / static_cast<double>(n);  // 1/n .. 1 from the end
            // Walks back from the end with a squared ramp. For n = 4 the last sample is scaled by
            // 1/16, then 1/4, 9/16 and 1.
            ch[total - 1 - i] *= static_cast<float>(w * w);
        }
}

void AudioBuffer::TrimSilence(double thresholdDb)
{
    const float threshold = static_cast<float>(DbToGain(thresholdDb));
    size_t last = 0;
    for (const auto& ch : samples_)
        for (size_t i = ch.size(); i-- > last;)
            if (std::fabs(ch[i]) > threshold) {
                last = i;
                break;
            }
    // Keeps 480 frames from the last loud one on, where there are that many. The fade then covers
    // just those frames and starts at full gain, so the loud part is not turned down. A silent
    // buffer shrinks to at most 480 frames.
    const size_t keep = std::min(frames(), last + SecondsToFrames(0.01));
    Resize(keep);
    FadeOut(0.01);
}

void AudioBuffer::Limit(double ceilingDb, double lookahead, double release, bool loop)
{
    const size_t n = frames();
    if (n == 0) return;
    const double ceiling = DbToGain(ceilingDb);
    std::vector<double> need(n, 1.0);
    for (size_t i = 0; i < n; ++i) {
        float peak = 0.0f;
        // One gain is worked out for all channels from the loudest of them, which keeps the
        // balance between left and right. A peak of 1.0 under a ceiling of 0.5 needs 0.5.
        for (const auto& ch : samples_) peak = std::max(peak, std::fabs(ch[i]));
        if (peak > ceiling) need[i] = ceiling / peak;
    }
    const long len = static_cast<long>(n);
    const long a = std::max<long>(1, static_cast<long>(SecondsToFrames(lookahead)));
    auto at = [&](const std::vector<double>& v, long i) {
        // The second modulo handles negative indexes: with len 100, -1 becomes 99. Without a loop,
        // frames outside the buffer ask for no reduction.
        if (loop) return v[static_cast<size_t>(((i % len) + len) % len)];
        return i < 0 || i >= len ? 1.0 : v[static_cast<size_t>(i)];
    };
    // Lowest gain needed within `a` samples either side (sliding minimum).
    std::vector<double> lowest(n);
    std::deque<long> window;
    // The deque holds frame indexes whose needed gains rise from front to back, so the front is
    // the minimum. k runs `a` frames ahead of the centre, and one index at most leaves the front
    // per step.
    for (long k = -a; k < len + a; ++k) {
        while (!window.empty() && at(need, window.back()) >= at(need, k)) window.pop_back();
        window.push_back(k);
        const long centre = k - a;
        if (window.front() < centre - a) window.pop_front();
        if (centre >= 0) lowest[static_cast<size_t>(centre)] = at(need, window.front());
    }
    // Smoothed by a moving average half as wide: still at or below what every peak needs, but without steps.
    const long h = a / 2;
    std::vector<double> smooth(n);
    double sum = 0.0;
    // Since h is at most half of `a`, every value averaged at a peak comes from a window that
    // contains that peak, so the average cannot exceed the gain it needs.
    for (long k = -h; k <= h; ++k) sum += at(lowest, k);
    for (long i = 0; i < len; ++i) {
        smooth[static_cast<size_t>(i)] = sum / static_cast<double>(2 * h + 1);
        sum += at(lowest, i + h + 1) - at(lowest, i - h);
    }
    // Slow recovery after each peak; a loop runs round twice so its start carries on from its end.
    const double recover = 1.0 - std::exp(-1.0 / std::max(1.0, release * kSampleRate));
    std::vector<double> gain(n);
    double g = 1.0;
    for (long pass = 0; pass < (loop ? 2 : 1); ++pass) {
        for (size_t i = 0; i < n; ++i) {
            // Falls at once with the smoothed curve, which already ramps down ahead of the peak,
            // but rises only by a fixed share of the distance to 1 per frame.
            g = std::min(smooth[i], g + (1.0 - g) * recover);
            gain[i] = g;
        }
    }
    const float limit = static_cast<float>(ceiling);
    // The clamp catches what rounding to float could leave just over the ceiling.
    for (auto& ch : samples_)
        for (size_t i = 0; i < n; ++i) ch[i] = std::clamp(static_cast<float>(ch[i] * gain[i]), -limit, limit);
}

void AudioBuffer::FoldTail(size_t loopFrames)
{
    if (frames() < loopFrames) throw std::runtime_error("FoldTail: buffer shorter than the loop");
    for (auto& ch : samples_) {
        // A tail longer than the loop wraps more than once: with a loop of 100 frames, frame 250
        // is added to frame 50.
        for (size_t i = loopFrames; i < ch.size(); ++i) ch[(i - loopFrames) % loopFrames] += ch[i];
        ch.resize(loopFrames);
    }
}

void AudioBuffer::CrossfadeLoop(size_t loopFrames, size_t fadeFrames)
{
    // The fade reads fadeFrames samples past the loop end and has to finish inside the loop.
    if (frames() < loopFrames + fadeFrames || fadeFrames > loopFrames)
        throw std::runtime_error("CrossfadeLoop: buffer too short for the loop and fade");
    for (auto& ch : samples_) {
        for (size_t i = 0; i < fadeFrames; ++i) {
            // Equal power: the two ends are uncorrelated noise, so their powers add.
            const double w = static_cast<double>(i) / static_cast<double>(fadeFrames) * kPi * 0.5;
            // At i = 0 the weights are 0 and 1, so the first sample is the one that followed the
            // loop's last in the render. Halfway both are about 0.707.
            ch[i] = static_cast<float>(ch[i] * std::sin(w) + ch[loopFrames + i] * std::cos(w));
        }
        ch.resize(loopFrames);
    }
}

}  // namespace audiogen
