#pragma once
#include <vector>

#include "Dsp.h"
#include "Rng.h"

namespace audiogen {

enum class Voice { Pluck, Bell, EPiano, SquareLead, ChipLead, Brass, Flute, Pad, Organ, RoundBass, SynthBass, ChipBass, Drums };
enum class Kit { Soft, Pop, Chip };

// General MIDI drum numbers the drum voice understands.
namespace drum {
constexpr int kKick = 36, kRim = 37, kSnare = 38, kClap = 39, kLowTom = 45, kHighTom = 48, kClosedHat = 42,
              kOpenHat = 46, kCrash = 49, kShaker = 70;
}

// One playable sound of a song: the voice and its settings. Render makes one note (mono, roughly unit
// peak at velocity 1), including its release.
struct Instrument {
    Voice voice = Voice::SquareLead;
    Adsr env{0.005, 0.25, 0.7, 0.12};
    double brightness = 0.5;  // 0..1, filter opening or pluck brightness
    double duty = 0.5;        // pulse width of the pulse voices
    double vibrato = 0.0;     // depth in semitones
    double vibratoRate = 5.5;
    double vibratoDelay = 0.18;
    double ring = 1.0;        // natural decay time (seconds) of plucked and struck voices
    Kit kit = Kit::Pop;

    std::vector<float> Render(int midi, double velocity, double seconds, Rng& rng) const;
};

std::vector<float> RenderDrum(Kit kit, int midi, double velocity, Rng& rng);

}  // namespace audiogen
