#pragma once
#include <cstdint>

#include "engine/audio/Mixer.h"

union SDL_Event;

namespace engine {

// The sound output. In a window it is SDL's audio device, whose thread pulls mixed audio from the mixer;
// headless, or when no device can be opened, it is a silent device that the main loop drives with Advance,
// so that every position still moves exactly with the frames' time.
class AudioDevice {
public:
    // Opens SDL's device unless the application is headless; falls back to the silent device (one message).
    static void Open();
    static void Close();
    static bool isOpen();
    // True when nothing is heard and Advance moves the positions.
    static bool isSilent();

    // The silent device mixes `seconds` of audio on the calling thread. Sample counts are rounded on the
    // running total, so 60 steps of 1/60 s at 48 kHz make exactly 48000 frames. Does nothing while SDL's
    // device plays.
    static void Advance(double seconds);

    // Hot-plug: the playing device unplugged falls back to the silent device; an output device plugged in
    // while silent (and not headless) is taken up. One info line each. True when the event was one of these.
    // The window's event pump hands it every event.
    static bool HandleEvent(const SDL_Event& event);
    // SDL's id of the playing device; 0 while silent.
    static uint32_t deviceId();

    // The one mixer every audio source plays through.
    static Mixer& mixer();
};

}  // namespace engine
