// Mixing cost: 32 voices with pitch at 48 kHz stereo. One iteration mixes one second of audio in the device's
// block size, so its time is the CPU spent per second of sound: the budget, 2 % of one core, is 20 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceState.h"
#include "engine/audio/Mixer.h"

using namespace engine;

namespace {
constexpr int kVoices = 32;
constexpr int kDeviceBlock = 1024;  // what SDL's callback asks for at a time

std::shared_ptr<AudioClip> Noise(int channels, int frequency, double seconds, unsigned seed) {
    std::vector<float> samples(static_cast<size_t>(seconds * frequency) * static_cast<size_t>(channels));
    for (float& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return AudioClip::FromSamples("noise", frequency, channels, std::move(samples));
}

void MixOneSecond(Mixer& mixer, std::vector<float>& block) {
    for (int done = 0; done < Mixer::kSampleRate; done += kDeviceBlock) {
        const int frames = std::min(kDeviceBlock, Mixer::kSampleRate - done);
        mixer.RenderMaster(block.data(), frames);  // what the device plays
        benchmark::DoNotOptimize(block.data());
    }
}

// 32 clips in memory, mono and stereo, 44.1 and 48 kHz, every voice at its own pitch, all looping.
void BM_Mix32PitchedVoices(benchmark::State& state) {
    Mixer mixer;
    std::vector<std::unique_ptr<AudioSourceState>> sources;
    for (int i = 0; i < kVoices; ++i) {
        auto source = std::make_unique<AudioSourceState>(mixer);
        source->SetClip(Noise(1 + i % 2, i % 3 == 0 ? 44100 : 48000, 2.0, static_cast<unsigned>(i + 1)));
        source->SetPitch(0.5f + 1.5f * static_cast<float>(i) / kVoices);
        source->SetVolume(0.05f);
        source->SetLoop(true);
        source->Play();
        sources.push_back(std::move(source));
    }
    std::vector<float> block(kDeviceBlock * Mixer::kChannels);
    for (auto _ : state) MixOneSecond(mixer, block);
}
BENCHMARK(BM_Mix32PitchedVoices)->Unit(benchmark::kMillisecond);

// The same with four of the voices decoding an Ogg Vorbis file as they play, as songs do.
void BM_Mix32VoicesFourStreamed(benchmark::State& state) {
    Mixer mixer;
    auto song = AudioClip::LoadFile(std::string(BRAMBLIX_SOURCE_DIR) + "/tests/engine/audio/data/tone.ogg",
        AudioClip::LoadMode::Stream);
    std::vector<std::unique_ptr<AudioSourceState>> sources;
    for (int i = 0; i < kVoices; ++i) {
        auto source = std::make_unique<AudioSourceState>(mixer);
        source->SetClip(i < 4 ? song : Noise(1 + i % 2, 48000, 2.0, static_cast<unsigned>(i + 1)));
        source->SetPitch(0.5f + 1.5f * static_cast<float>(i) / kVoices);
        source->SetVolume(0.05f);
        source->SetLoop(true);
        source->Play();
        sources.push_back(std::move(source));
    }
    std::vector<float> block(kDeviceBlock * Mixer::kChannels);
    for (auto _ : state) MixOneSecond(mixer, block);
}
BENCHMARK(BM_Mix32VoicesFourStreamed)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
