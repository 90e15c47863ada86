/*
 * Makes the two wet effects of the mix, a room reverb and a ping-pong echo, each from a mono send
 * into a stereo buffer of the same length. The dry signal is not included, and whatever would ring
 * past the end of the send is cut, so callers append silence to it. The reverb keeps its delay
 * lines between calls, while the echo starts each call from silence.
 */
#include "Reverb.h"

#include "Dsp.h"

namespace audiogen {
namespace {

// Mutually prime delay lengths in samples at 44.1 kHz, scaled to our rate.
constexpr int kCombLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassLengths[] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;

// Truncates to whole samples: at 48 kHz, 1116 would become 1214.
size_t Scaled(int length) { return static_cast<size_t>(length * (kSampleRate / 44100.0)); }

}  // namespace

// A room size of 0..1 maps to a feedback of 0.70..0.98; it must stay below 1 or the combs would
// never decay.
Reverb::Reverb(double roomSize, double damping)
    : feedback_(static_cast<float>(0.7 + 0.28 * roomSize)), damp_(static_cast<float>(damping))
{
    for (int side = 0; side < 2; ++side) {
        for (int len : kCombLengths) combs_[side].push_back({std::vector<float>(Scaled(len + side * kStereoSpread)), 0, 0.0f});
        for (int len : kAllpassLengths) allpasses_[side].push_back({std::vector<float>(Scaled(len + side * kStereoSpread)), 0});
    }
}

float Reverb::RunSide(std::vector<Comb>& combs, std::vector<Allpass>& allpasses, float input)
{
    float out = 0.0f;
    for (Comb& c : combs) {
        // The old sample is read before its slot is overwritten, so the delay equals the line
        // length. The store is a one-pole low-pass inside the loop: more damping makes highs fade
        // faster.
        const float y = c.line[c.pos];
        c.store = y * (1.0f - damp_) + c.store * damp_;
        c.line[c.pos] = input + c.store * feedback_;
        if (++c.pos == c.line.size()) c.pos = 0;
        out += y;
    }
    for (Allpass& a : allpasses) {
        const float buffered = a.line[a.pos];
        const float y = buffered - out;
        a.line[a.pos] = out + buffered * 0.5f;
        if (++a.pos == a.line.size()) a.pos = 0;
        out = y;
    }
    return out;
}

AudioBuffer Reverb::Process(const std::vector<float>& send)
{
    AudioBuffer out(2, send.size());
    for (size_t i = 0; i < send.size(); ++i) {
        // Offsets the gain of the summed combs. At room size 0.6 the feedback is 0.868, so a
        // steady input grows 1 / 0.132 = 7.6 times per comb, about 61 over eight, and 0.015 brings
        // that to about 0.9.
        const float in = send[i] * 0.015f;
        out.channel(0)[i] = RunSide(combs_[0], allpasses_[0], in);
        out.channel(1)[i] = RunSide(combs_[1], allpasses_[1], in);
    }
    return out;
}

// The time must come to at least one frame, as Process indexes the lines from 0.
PingPongDelay::PingPongDelay(double seconds, double feedback, double toneHz)
    : length_(SecondsToFrames(seconds)), feedback_(feedback), toneHz_(toneHz)
{
}

AudioBuffer PingPongDelay::Process(const std::vector<float>& send)
{
    AudioBuffer out(2, send.size());
    std::vector<float> left(length_, 0.0f), right(length_, 0.0f);
    OnePole toneL, toneR;
    toneL.Set(toneHz_);
    toneR.Set(toneHz_);
    size_t pos = 0;
    for (size_t i = 0; i < send.size(); ++i) {
        // An impulse is heard on the left after one delay at full level, on the right after two,
        // scaled by the feedback, and on the left again after three, scaled by its square.
        const float l = left[pos], r = right[pos];
        // The input enters on the left; each echo crosses to the other side.
        left[pos] = static_cast<float>(send[i] + toneL.Low(r) * feedback_);
        right[pos] = static_cast<float>(toneR.Low(l) * feedback_);
        out.channel(0)[i] = l;
        out.channel(1)[i] = r;
        if (++pos == length_) pos = 0;
    }
    return out;
}

}  // namespace audiogen
