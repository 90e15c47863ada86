#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
struct DeviceState {
    SDL_AudioDeviceID device = 0;
    bool open = false;
    double silentSeconds = 0.0;  // time advanced by the silent device since it opened
    int64_t silentFrames = 0;    // frames it has mixed for that time
    std::vector<float> scratch;
};
DeviceState& State() {
    static DeviceState state;
    return state;
}

void Callback(void* userdata, Uint8* stream, int length) {
    auto* mixer = static_cast<Mixer*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = length / static_cast<int>(sizeof(float) * Mixer::kChannels);
    // The master limiter keeps the mix within full scale; clamping here would clip it.
    mixer->RenderMaster(out, frames);
}
}  // namespace

Mixer& AudioDevice::mixer() {
    // Never destroyed: the audio thread and sources in static storage may still reach it during exit.
    static Mixer* mixer = new Mixer();
    return *mixer;
}

void AudioDevice::Open() {
    DeviceState& state = State();
    if (state.open) return;
    state.open = true;
    state.silentSeconds = 0.0;
    state.silentFrames = 0;
    if (Application::isHeadless()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No audio device; sound is off (") + SDL_GetError() + ")");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = &mixer();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    state.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (state.device == 0) {
        Log::Info(std::string("No audio device; sound is off (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(state.device, 0);
}

void AudioDevice::Close() {
    DeviceState& state = State();
    if (!state.open) return;
    if (state.device != 0) {
        SDL_CloseAudioDevice(state.device);
        state.device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    state.open = false;
}

bool AudioDevice::isOpen() { return State().open; }

bool AudioDevice::isSilent() { return State().device == 0; }

void AudioDevice::Advance(double seconds) {
    DeviceState& state = State();
    if (state.device != 0 || !(seconds > 0.0) || !std::isfinite(seconds)) return;
    state.silentSeconds += seconds;
    const auto target = static_cast<int64_t>(std::llround(state.silentSeconds * Mixer::kSampleRate));
    int64_t frames = target - state.silentFrames;
    state.silentFrames = target;
    constexpr int kBlock = 1024;
    state.scratch.resize(kBlock * Mixer::kChannels);
    while (frames > 0) {
        const int count = static_cast<int>(std::min<int64_t>(frames, kBlock));
        mixer().RenderMaster(state.scratch.data(), count);
        frames -= count;
    }
}

}  // namespace engine
