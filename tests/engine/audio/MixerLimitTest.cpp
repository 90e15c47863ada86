#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceState.h"
#include "engine/audio/Mixer.h"

using namespace engine;

// The mix as the device hears it: one clip never sounds more than a few times at once, and the master
// limiter keeps the sum at or below full scale without clipping it.
namespace {

std::shared_ptr<AudioClip> Constant(float value, int frames) {
    return AudioClip::FromSamples("constant", 48000, 1, std::vector<float>(static_cast<size_t>(frames), value));
}

std::shared_ptr<AudioClip> Sine(float amplitude, double hz, double seconds, double phase = 0.0) {
    std::vector<float> samples(static_cast<size_t>(seconds * 48000));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(amplitude * std::sin(phase + 2.0 * M_PI * hz * static_cast<double>(i) / 48000.0));
    }
    return AudioClip::FromSamples("sine", 48000, 1, std::move(samples));
}

// Mixes in the device's block size; `master` picks the limited output.
std::vector<float> Mix(Mixer& mixer, int frames, bool master) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int done = 0; done < frames; done += 1024) {
        const int n = std::min(1024, frames - done);
        float* at = out.data() + static_cast<size_t>(done) * 2;
        master ? mixer.RenderMaster(at, n) : mixer.Render(at, n);
    }
    return out;
}

float Peak(const std::vector<float>& v) {
    float p = 0.0f;
    for (float s : v) p = std::max(p, std::fabs(s));
    return p;
}

}  // namespace

TEST(MixerVoices, OneClipSoundsAtMostTheCapAtOnceAcrossSources) {
    Mixer mixer;
    auto a = mixer.CreateSource(), b = mixer.CreateSource();
    auto pad = Constant(0.1f, 48000);
    auto other = Constant(0.1f, 48000);
    for (int i = 0; i < 3; ++i) mixer.PlayOneShot(*a, pad, 1.0f);
    for (int i = 0; i < 3; ++i) mixer.PlayOneShot(*b, pad, 1.0f);
    mixer.PlayOneShot(*b, other, 1.0f);
    Mix(mixer, 2048, false);  // the stolen voices fade out
    EXPECT_EQ(mixer.OneShotCount(*a) + mixer.OneShotCount(*b), Mixer::kVoicesPerClip + 1);
    auto out = Mix(mixer, 10, false);
    EXPECT_NEAR(out[0], 0.1f * (Mixer::kVoicesPerClip + 1), 1e-6f) << "four of the pad and the other clip";
}

TEST(MixerVoices, TheOldestGoesFirstAndAQuieterNewcomerGivesWay) {
    Mixer mixer;
    auto first = mixer.CreateSource(), rest = mixer.CreateSource(), quiet = mixer.CreateSource();
    auto pad = Constant(0.1f, 48000);
    mixer.PlayOneShot(*first, pad, 1.0f);
    Mix(mixer, 100, false);
    // The last of these takes the oldest's place.
    for (int i = 0; i < Mixer::kVoicesPerClip; ++i) mixer.PlayOneShot(*rest, pad, 1.0f);
    Mix(mixer, 2048, false);
    EXPECT_EQ(mixer.OneShotCount(*first), 0);
    EXPECT_EQ(mixer.OneShotCount(*rest), Mixer::kVoicesPerClip);

    mixer.PlayOneShot(*quiet, pad, 0.2f);  // quieter than every voice playing
    Mix(mixer, 2048, false);
    EXPECT_EQ(mixer.OneShotCount(*quiet), 0);
    EXPECT_EQ(mixer.OneShotCount(*rest), Mixer::kVoicesPerClip);
}

TEST(MixerVoices, AStolenVoiceFadesOutInsteadOfClicking) {
    Mixer mixer;
    auto source = mixer.CreateSource();
    auto pad = Constant(0.1f, 48000);
    for (int i = 0; i < Mixer::kVoicesPerClip; ++i) mixer.PlayOneShot(*source, pad, 1.0f);
    Mix(mixer, 100, false);
    mixer.PlayOneShot(*source, pad, 1.0f);
    auto out = Mix(mixer, 1024, false);
    // Five voices at first, four once the fade is over, never a jump on the way.
    EXPECT_NEAR(out[0], 0.5f, 0.002f);
    EXPECT_NEAR(out.back(), 0.4f, 1e-6f);
    for (size_t i = 2; i < out.size(); i += 2) ASSERT_LE(std::fabs(out[i] - out[i - 2]), 0.001f) << i / 2;
}

TEST(MixerLimiter, FortySimultaneousLoudEffectsStayAtOrBelowFullScale) {
    Mixer mixer;
    std::vector<std::unique_ptr<AudioSourceState>> sources;
    for (int i = 0; i < 40; ++i) {
        auto s = std::make_unique<AudioSourceState>(mixer);
        // Forty different loud clips (so the per-clip cap keeps them all), started together.
        s->PlayOneShot(Sine(0.95f, 110.0 + 37.0 * i, 1.0, 0.3 * i));
        sources.push_back(std::move(s));
    }
    Mixer reference;
    std::vector<std::unique_ptr<AudioSourceState>> copies;
    for (int i = 0; i < 40; ++i) {
        auto s = std::make_unique<AudioSourceState>(reference);
        s->PlayOneShot(Sine(0.95f, 110.0 + 37.0 * i, 1.0, 0.3 * i));
        copies.push_back(std::move(s));
    }
    const auto limited = Mix(mixer, 48000, true);
    const auto raw = Mix(reference, 48000, false);
    EXPECT_GT(Peak(raw), 8.0f) << "the unlimited sum is far beyond full scale";
    for (size_t i = 0; i < limited.size(); ++i) ASSERT_LE(std::fabs(limited[i]), 1.0f) << "frame " << i / 2;
    EXPECT_GT(Peak(limited), 0.8f) << "loud, not silenced";
}

TEST(MixerLimiter, AQuietMixPassesUntouchedAndALoudOneKeepsItsShape) {
    // Below the limiter's knee the master output is the mix itself, sample for sample.
    Mixer quiet, quietRef;
    AudioSourceState q(quiet), qr(quietRef);
    q.PlayOneShot(Sine(0.7f, 440.0, 0.5));
    qr.PlayOneShot(Sine(0.7f, 440.0, 0.5));
    EXPECT_EQ(Mix(quiet, 20000, true), Mix(quietRef, 20000, false));

    // A steady sine four times too loud comes out as the same sine, scaled: the gain rides the level
    // instead of flattening the peaks.
    Mixer loud;
    AudioSourceState l(loud);
    l.SetLoop(true);
    l.SetClip(Sine(4.0f, 100.0, 1.0));
    l.Play();
    Mix(loud, 4800, true);  // settled
    const auto out = Mix(loud, 480, true);  // one period
    const float peak = Peak(out);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.8f);
    for (int i = 0; i < 480; ++i) {
        const float in = 4.0f * static_cast<float>(std::sin(2.0 * M_PI * 100.0 * (4800 + i) / 48000.0));
        ASSERT_NEAR(out[static_cast<size_t>(i) * 2], in * peak / 4.0f, 0.01f) << i;
    }
}
