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

namespace {
// Opens SDL's default output on an initialised audio subsystem; 0 when there is none. While silent the
// subsystem keeps running, so that a device plugged in later is announced.
SDL_AudioDeviceID OpenOutput() {
    SDL_AudioSpec want{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = &AudioDevice::mixer();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}
}  // namespace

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
    state.device = OpenOutput();
    if (state.device == 0) {
        Log::Info(std::string("No audio device; sound is off (") + SDL_GetError() + ")");
        return;
    }
    SDL_PauseAudioDevice(state.device, 0);
}

bool AudioDevice::HandleEvent(const SDL_Event& e) {
    if (e.type != SDL_AUDIODEVICEADDED && e.type != SDL_AUDIODEVICEREMOVED) return false;
    DeviceState& state = State();
    if (e.adevice.iscapture || !state.open || Application::isHeadless()) return true;
    if (e.type == SDL_AUDIODEVICEREMOVED) {
        if (state.device == 0 || e.adevice.which != state.device) return true;
        SDL_CloseAudioDevice(state.device);
        state.device = 0;
        // The silent device takes over from now, not from when the game started.
        state.silentSeconds = 0.0;
        state.silentFrames = 0;
        Log::Info("The audio device was unplugged; sound is off until one is plugged in");
        return true;
    }
    if (state.device != 0) return true;
    // Opened before, the subsystem still runs; a start without any device may not have it yet.
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return true;
    state.device = OpenOutput();
    if (state.device == 0) return true;
    SDL_PauseAudioDevice(state.device, 0);
    Log::Info("An audio device was plugged in; sound is on");
    return true;
}

uint32_t AudioDevice::deviceId() { return State().device; }

void AudioDevice::Close() {
    DeviceState& state = State();
    if (!state.open) return;
    if (state.device != 0) {
        SDL_CloseAudioDevice(state.device);
        state.device = 0;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
