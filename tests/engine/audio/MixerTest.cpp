/*
 * Checks mixing sample by sample, using synthetic clips whose values let volume and playback
 * position be read straight from the output. A test typically ties an AudioSourceState to its own
 * Mixer, sets a clip and controls, renders blocks, then compares the samples and the position the
 * source reports. Rendering is what moves a source on, so the order of control changes and Render
 * calls is part of the expected numbers. The silent-device test works through AudioDevice::Advance
 * and the global headless flag instead, and the last test holds a streamed clip against the
 * decoded one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSourceState.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Application.h"

using namespace engine;

namespace {
// The folder comes from a macro set at build time, so the tone is looked up in the source tree.
const std::string kTone = std::string(BRAMBLIX_SOURCE_DIR) + "/tests/engine/audio/data/tone.ogg";

// With a constant clip the output is just value times gains, wherever the position is, so these
// tests can check volume alone. The length in seconds is frames / frequency.
std::shared_ptr<AudioClip> Constant(float value, int frames, int frequency = 48000) {
    return AudioClip::FromSamples("constant", frequency, 1, std::vector<float>(static_cast<size_t>(frames), value));
}

// Sample i holds i / 4096, so an interpolated position p reads back as p / 4096 exactly.
std::shared_ptr<AudioClip> Ramp(int frames, int frequency = 48000) {
    std::vector<float> samples(static_cast<size_t>(frames));
    // Dividing by a power of two is exact in float, so the ramp itself adds no rounding error to
    // the comparisons.
    for (int i = 0; i < frames; ++i) samples[static_cast<size_t>(i)] = static_cast<float>(i) / 4096.0f;
    return AudioClip::FromSamples("ramp", frequency, 1, std::move(samples));
}

std::vector<float> Render(Mixer& mixer, int frames) {
    // Prefilled with -7, far outside what these clips can sum to, so frames that Render left
    // alone, or added to instead of overwriting, would fail the comparisons.
    std::vector<float> out(static_cast<size_t>(frames) * 2, -7.0f);
    mixer.Render(out.data(), frames);
    return out;
}
}  // namespace

TEST(Mixer, OneShotsOverlapScaledByTheSourcesLiveVolume) {
    Mixer mixer;
    AudioSourceState source(mixer);
    source.SetVolume(0.5f);
    auto clip = Constant(0.5f, 1000);
    source.PlayOneShot(clip, 0.5f);
    source.PlayOneShot(clip, 1.0f);

    // Sample 0.5 times source volume 0.5 times the summed shot scales 1.5 gives 0.375.
    auto out = Render(mixer, 400);
    for (float s : out) ASSERT_FLOAT_EQ(s, 0.5f * 0.5f * (0.5f + 1.0f));
    EXPECT_FALSE(source.isPlaying());  // one-shots are not the source's clip

    // The volume is applied while mixing, not fixed when a shot starts, so the two voices already
    // under way now sum to 0.75.
    source.SetVolume(1.0f);
    out = Render(mixer, 400);
    for (float s : out) ASSERT_FLOAT_EQ(s, 0.5f * (0.5f + 1.0f));

    // A third, later one-shot outlives the first two, which end after 1000 frames.
    source.PlayOneShot(clip, 0.25f);
    // The first two shots stand at frame 800 of 1000. The 100 muted frames take them to 900, so
    // frame 99 of the following block is their last and frame 100 holds the third shot alone.
    source.SetMute(true);
    out = Render(mixer, 100);
    for (float s : out) ASSERT_EQ(s, 0.0f);
    source.SetMute(false);
    out = Render(mixer, 300);
    EXPECT_FLOAT_EQ(out[2 * 99], 0.5f * (0.5f + 1.0f + 0.25f));
    EXPECT_FLOAT_EQ(out[2 * 100], 0.5f * 0.25f);  // muted frames still moved the first two to their end
    // Stop ends one-shots too: the third still had 600 of its 1000 frames to play.
    source.Stop();
    out = Render(mixer, 10);
    for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST(Mixer, PitchScalesThePlaybackRate) {
    struct Case {
        int frequency;
        float pitch;
        int frames;
        // Clip samples consumed: frames * pitch * frequency / 48000. For 480 frames of a 22050 Hz
        // clip at pitch 2 that is 441.
        int expectedSamples;
    };
    const Case cases[] = {
        {48000, 1.0f, 1000, 1000},
        {48000, 2.0f, 1000, 2000},
        {48000, 0.5f, 1000, 500},
        {44100, 1.0f, 48000, 44100},
        {22050, 2.0f, 480, 441},
        {48000, 0.0f, 1000, 0},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        AudioSourceState source(mixer);
        // Long enough that no case reaches the end, which would rewind the position to 0.
        source.SetClip(Ramp(100000, c.frequency));
        source.SetPitch(c.pitch);
        source.Play();
        auto out = Render(mixer, c.frames);
        EXPECT_EQ(source.timeSamples(), c.expectedSamples) << c.frequency << " Hz at pitch " << c.pitch;
        // Only here does the step per output frame equal the pitch; at other rates the frequency
        // ratio comes in as well.
        if (c.frequency == 48000) {
            // Output frame i reads the clip at i * pitch, interpolated between samples.
            for (int i = 0; i < c.frames; ++i) {
                ASSERT_FLOAT_EQ(out[static_cast<size_t>(i) * 2], static_cast<float>(i * c.pitch / 4096.0)) << i;
                // A mono clip goes to left and right at the same level.
                ASSERT_EQ(out[static_cast<size_t>(i) * 2 + 1], out[static_cast<size_t>(i) * 2]);
            }
        }
    }
}

TEST(Mixer, PitchChangeGoesOnFromThePositionReached) {
    Mixer mixer;
    AudioSourceState source(mixer);
    source.SetClip(Ramp(10000));
    source.Play();
    Render(mixer, 100);
    source.SetPitch(2.0f);
    // The first block reached sample 100. Another 100 frames at two samples each end at 300, and
    // the last of them reads 100 + 99 * 2 = 298.
    auto out = Render(mixer, 100);
    EXPECT_EQ(source.timeSamples(), 300);
    EXPECT_FLOAT_EQ(out[0], 100.0f / 4096.0f);
    EXPECT_FLOAT_EQ(out[2 * 99], 298.0f / 4096.0f);
}

TEST(Mixer, SilentDeviceAdvancesPositionsExactlyWithHeadlessFrames) {
    struct Case {
        int frequency;
        double dt;
        int frames;
    };
    const Case cases[] = {{48000, 1.0 / 60, 60}, {44100, 1.0 / 60, 60}, {48000, 1.0 / 30, 45}, {48000, 0.0173, 100},
        {22050, 1.0 / 60, 7}};
    // The headless flag is global, so the value found here is put back at the end for the tests
    // that follow.
    const bool wasHeadless = Application::isHeadless();
    Application::SetHeadless(true);
    for (const Case& c : cases) {
        AudioDevice::Open();
        ASSERT_TRUE(AudioDevice::isSilent());
        // No mixer is passed; AudioDevice::Advance is what moves this source.
        AudioSourceState source;
        // Ten seconds of clip outlast the longest case, about 1.7 s, so the end never interferes
        // with the count.
        source.SetClip(Constant(0.1f, c.frequency * 10, c.frequency));
        source.Play();
        for (int frame = 1; frame <= c.frames; ++frame) {
            AudioDevice::Advance(c.dt);
            // Output frames so far, rounded on the running total, then converted to the clip's rate.
            const auto outputFrames = static_cast<int64_t>(std::llround(frame * c.dt * Mixer::kSampleRate));
            // The integer division truncates: 800 output frames of a 22050 Hz clip are 367.5
            // samples, reported as 367.
            ASSERT_EQ(source.timeSamples(), outputFrames * c.frequency / Mixer::kSampleRate)
                << c.frequency << " Hz, dt " << c.dt << ", frame " << frame;
        }
        AudioDevice::Close();
    }

    // The frame counts the cases are about, spelled out.
    AudioDevice::Open();
    AudioSourceState source;
    source.SetClip(Constant(0.1f, 100000));
    source.Play();
    for (int frame = 0; frame < 60; ++frame) AudioDevice::Advance(1.0 / 60);
    EXPECT_EQ(source.timeSamples(), 48000);
    EXPECT_FLOAT_EQ(source.time(), 1.0f);
    AudioDevice::Close();
    Application::SetHeadless(wasHeadless);
}

TEST(Mixer, ClipEndStopsTheSourceAtPositionZero) {
    // At 44100 Hz the clip has 4410 samples, which also fill 4800 output frames, so the end falls
    // on the block's last frame with and without rate conversion.
    for (int frequency : {48000, 44100}) {
        Mixer mixer;
        AudioSourceState source(mixer);
        source.SetClip(Constant(0.5f, frequency / 10, frequency));  // 0.1 s, 4800 output frames
        source.Play();
        auto out = Render(mixer, 4800);
        EXPECT_FLOAT_EQ(out[2 * 4799], 0.5f);
        EXPECT_FALSE(source.isPlaying()) << frequency;  // stopped as soon as the end was mixed
        EXPECT_EQ(source.timeSamples(), 0);
        EXPECT_EQ(source.time(), 0.0f);
        out = Render(mixer, 100);
        for (float s : out) ASSERT_EQ(s, 0.0f);

        source.Play();  // from the start again
        out = Render(mixer, 100);
        EXPECT_TRUE(source.isPlaying());
        EXPECT_FLOAT_EQ(out[0], 0.5f);
        // Truncated again: 100 frames at 44100 Hz are 91.875 samples, reported as 91.
        EXPECT_EQ(source.timeSamples(), 100 * frequency / 48000);
    }
}

TEST(Mixer, LoopWrapsAroundTheClip) {
    Mixer mixer;
    AudioSourceState source(mixer);
    source.SetClip(Ramp(1000));
    source.SetLoop(true);
    source.Play();
    // Two and a half times round the clip, which leaves the position at 500.
    auto out = Render(mixer, 2500);
    for (int i = 0; i < 2500; ++i) ASSERT_FLOAT_EQ(out[static_cast<size_t>(i) * 2], (i % 1000) / 4096.0f) << i;
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.timeSamples(), 500);

    source.SetPitch(1.5f);
    // 500 + 1500 = 2000 is exactly two clip lengths, so the position wraps to 0 and not to 1000.
    Render(mixer, 1000);  // 1500 samples on from 500
    EXPECT_EQ(source.timeSamples(), 0);
    Render(mixer, 100);
    EXPECT_EQ(source.timeSamples(), 150);

    // From 150, 600 frames at pitch 1.5 would reach 1050. With looping off the source stops at
    // 1000 and rewinds instead of wrapping to 50.
    source.SetLoop(false);
    Render(mixer, 600);
    EXPECT_EQ(source.timeSamples(), 0);
    EXPECT_FALSE(source.isPlaying());
}

// One source is carried through the whole test, so each expected position builds on the steps
// before it; a step added or moved changes the numbers below it.
TEST(Mixer, SourceControls) {
    Mixer mixer;
    AudioSourceState source(mixer);
    auto ramp = Ramp(10000);
    source.SetClip(ramp);

    source.SetTimeSamples(4000);  // set while stopped: Play starts there
    source.Play();
    auto out = Render(mixer, 10);
    EXPECT_FLOAT_EQ(out[0], 4000.0f / 4096.0f);
    EXPECT_EQ(source.timeSamples(), 4010);

    source.SetClip(ramp);  // the same clip again changes nothing
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.timeSamples(), 4010);

    // 0.05 s at the clip's 48000 Hz is sample 2400.
    source.SetTime(0.05f);  // set while playing: jumps
    EXPECT_EQ(source.timeSamples(), 2400);
    source.Play();  // already playing: starts over
    EXPECT_EQ(source.timeSamples(), 0);

    Render(mixer, 50);
    // A pause gives silence but keeps the position, so UnPause goes on at sample 50, unlike Play,
    // which starts over.
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    out = Render(mixer, 50);
    for (float s : out) ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(source.timeSamples(), 50);
    source.UnPause();
    out = Render(mixer, 1);
    EXPECT_FLOAT_EQ(out[0], 50.0f / 4096.0f);

    source.SetMute(true);  // muted sources keep moving
    Render(mixer, 49);
    EXPECT_EQ(source.timeSamples(), 100);
    source.SetMute(false);

    source.SetClip(Constant(0.5f, 10));  // another clip stops the source and rewinds it
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.timeSamples(), 0);

    // The upper bound is the sample count, 10, which is one past the last sample's index.
    source.SetTimeSamples(999999);  // clamped to the clip
    EXPECT_EQ(source.timeSamples(), 10);
}

TEST(Mixer, StreamedClipPlaysLikeTheDecodedOne) {
    auto decoded = AudioClip::LoadFile(kTone, AudioClip::LoadMode::Decode);
    auto streamed = AudioClip::LoadFile(kTone, AudioClip::LoadMode::Stream);
    ASSERT_TRUE(streamed->isStreamed());
    // One mixer per source, so the two outputs can be compared without hearing each other.
    Mixer a;
    Mixer b;
    AudioSourceState sa(a);
    AudioSourceState sb(b);
    sa.SetClip(decoded);
    sb.SetClip(streamed);
    // Both need the same pitch, or the positions would drift apart and the comparison would mean
    // nothing.
    sa.SetPitch(1.25f);
    sb.SetPitch(1.25f);
    sa.Play();
    sb.Play();

    // Renders the same number of frames from both, which keeps them in step, and checks the worst
    // difference. The decoded side's peak is returned so that a caller can rule out two equal
    // silences.
    auto expectSame = [&](int frames) {
        auto outA = Render(a, frames);
        auto outB = Render(b, frames);
        float peak = 0;
        float worst = 0;
        for (size_t i = 0; i < outA.size(); ++i) {
            worst = std::max(worst, std::abs(outA[i] - outB[i]));
            peak = std::max(peak, std::abs(outA[i]));
        }
        EXPECT_LT(worst, 1e-5f);
        return peak;
    };
    EXPECT_GT(expectSame(20000), 0.1f);  // through several decode windows, not silence
    // Seeks are made on both sides before the next comparison; the streamed source has to find its
    // place in the file again.
    sa.SetTime(0.9f);
    sb.SetTime(0.9f);
    expectSame(5000);
    sa.SetTime(0.2f);  // back, before the window
    sb.SetTime(0.2f);
    expectSame(5000);
    expectSame(60000);  // to the end
    // The streamed source must notice its end as a decoded one does: stopped, and back at 0.
    EXPECT_FALSE(sb.isPlaying());
    EXPECT_EQ(sb.timeSamples(), 0);

    // A one-shot of a streamed clip decodes on its own.
    sb.PlayOneShot(streamed, 0.5f);
    sa.PlayOneShot(decoded, 0.5f);
    expectSame(3000);
}
