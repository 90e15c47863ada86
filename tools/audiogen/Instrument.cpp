/*
 * Renders one note or drum hit to mono samples at kSampleRate. Instrument::Render passes drums
 * straight to RenderDrum; for other voices it turns the MIDI note into a frequency, picks a
 * synthesis function, then applies velocity and a short closing fade. Each function sizes its own
 * buffer, so a pitched note comes back longer than asked, with room for its release. Oscillators
 * and filters live for one call, and calls share only the caller's Rng, so for voices that use
 * noise the order of calls changes the result.
 */
#include "Instrument.h"

#include <cmath>

namespace audiogen {
namespace {

double VibratoRatio(const Instrument& in, double t)
{
    if (in.vibrato <= 0.0 || t < in.vibratoDelay) return 1.0;
    // The depth grows over a quarter of a second from the delay on. The sine below runs from the
    // start of the note, so without this ramp the pitch could jump when vibrato sets in.
    const double fadeIn = Clamp01((t - in.vibratoDelay) / 0.25);
    // The depth is in semitones: 0.5 at the top of the swing gives 2^(0.5/12), about 1.029 times
    // the frequency.
    return std::pow(2.0, in.vibrato * fadeIn * std::sin(kTwoPi * in.vibratoRate * t) / 12.0);
}

std::vector<float> Pluck(const Instrument& in, double hz, double seconds, Rng& rng)
{
    // Plucked string: a burst of filtered noise circulating in a tuned delay loop that loses a little
    // energy (and treble) each pass.
    const double total = seconds + 0.08 + in.env.release;
    // A string may ring on past its note: with seconds 0.2, release 0.1 and ring 2, the note needs
    // 0.38 s but the buffer is 1.2 s long.
    std::vector<float> out(SecondsToFrames(std::max(total, in.ring * 0.6)));
    // Averaging two samples in the loop delays by another half sample, which is taken off here to
    // keep the pitch. At 440 Hz the period is 109.09 samples and the delay 108.59.
    const double delay = kSampleRate / hz - 0.5;
    // The spare cells keep both interpolated reads away from the cell being written: for a delay
    // of 108.59 the line has 112 cells, and the reads fall 3 and 4 cells ahead of the write
    // position.
    const size_t size = static_cast<size_t>(delay) + 4;
    std::vector<double> line(size, 0.0);
    // The pick: noise through two gentle lowpasses, so a soft pluck has no hiss on its attack.
    OnePole shape, shape2;
    shape.Set(800.0 + 9000.0 * in.brightness);
    shape2.Set(1500.0 + 12000.0 * in.brightness);
    for (size_t i = 0; i < size; ++i) line[i] = shape2.Low(shape.Low(rng.Bipolar()));
    double mean = 0.0, power = 0.0;
    for (double v : line) mean += v;
    // A constant offset would pass through the averaging in the loop untreated and die away only
    // slowly, so it is removed before the string starts.
    mean /= static_cast<double>(size);
    for (double& v : line) {
        v -= mean;
        power += v * v;
    }
    // Same strength for every pluck, and no stray spike in the burst.
    const double scale = 0.4 / std::sqrt(std::max(power / static_cast<double>(size), 1e-12));
    // The burst has an RMS of about 0.4 before tanh, which then holds every value within -1 to 1.
    for (double& v : line) v = std::tanh(v * scale);
    // The loop is passed hz times a second, so this gain per pass adds up to 0.001, or -60 dB,
    // after `ring` seconds. For 440 Hz and a ring of 2 that is 880 passes at about 0.992.
    const double loopGain = std::pow(0.001, 1.0 / (hz * std::max(in.ring, 0.05)));
    size_t write = 0;
    double prev = 0.0;
    const size_t noteEnd = SecondsToFrames(seconds);
    for (size_t i = 0; i < out.size(); ++i) {
        double readPos = static_cast<double>(write) - delay;
        while (readPos < 0) readPos += static_cast<double>(size);
        const size_t i0 = static_cast<size_t>(readPos) % size;
        const size_t i1 = (i0 + 1) % size;
        const double frac = readPos - std::floor(readPos);
        const double y = line[i0] * (1.0 - frac) + line[i1] * frac;
        // Damped harder once the note is let go.
        const double gain = i < noteEnd ? loopGain : loopGain * 0.97;
        // The average with the previous sample is a gentle lowpass, so high partials fade faster
        // than the fundamental.
        const double next = gain * (0.5 * (y + prev));
        prev = y;
        // Only the damped value goes back into the line. The saturation below touches the output
        // alone and does not build up from pass to pass.
        line[write] = next;
        write = (write + 1) % size;
        // Gently saturated: evens out the bright first cycles against the ringing that follows.
        out[i] = static_cast<float>(SoftClip(y * 2.5) * 1.1);
    }
    // Soften the pick attack a touch.
    for (size_t i = 0; i < std::min<size_t>(96, out.size()); ++i) out[i] *= static_cast<float>(i / 96.0);
    return out;
}

// Two-operator FM: a sine carrier whose phase is pushed by a sine at `ratio` times its frequency.
std::vector<float> Fm(const Instrument& in, double hz, double seconds, double ratio, double index, double indexDecay)
{
    const double total = in.env.Length(seconds);
    std::vector<float> out(SecondsToFrames(total));
    // Phases of the carrier, the modulator and the tine, counted in cycles.
    double pc = 0.0, pm = 0.0, pt = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The note dies away with time constant `ring` even while it is held, on top of the
        // envelope. The ring must be above zero here, as it is a divisor.
        const double amp = in.env.Level(t, seconds) * std::exp(-t / in.ring);
        // The falling index takes the tone from bright at the strike towards a plain sine.
        const double idx = index * std::exp(-t / indexDecay);
        double v = std::sin(kTwoPi * pc + idx * std::sin(kTwoPi * pm));
        if (in.voice == Voice::EPiano) v += 0.25 * std::exp(-t / 0.03) * std::sin(kTwoPi * pt);  // tine knock
        out[i] = static_cast<float>(v * amp);
        pc += hz / kSampleRate;
        pm += hz * ratio / kSampleRate;
        pt += hz * 7.0 / kSampleRate;
        // Whole cycles are dropped, which leaves the sines unchanged and keeps the phases small
        // and precise on long notes.
        pc -= std::floor(pc);
        pm -= std::floor(pm);
        pt -= std::floor(pt);
    }
    return out;
}

std::vector<float> Lead(const Instrument& in, double hz, double seconds)
{
    std::vector<float> out(SecondsToFrames(in.env.Length(seconds)));
    // The second oscillator starts at another point of its cycle, so the two do not begin in step.
    Oscillator a, b(0.37);
    Svf filter;
    OnePole top;
    top.Set(9000.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = hz * VibratoRatio(in, t);
        const double env = in.env.Level(t, seconds);
        double v;
        if (in.voice == Voice::ChipLead) {
            v = a.Pulse(f, in.duty) * 0.8;
            v = top.Low(v);
        } else if (in.voice == Voice::Brass) {
            // The filter swells open after the attack and settles back: the "bwah" of a horn.
            const double swell = (1.0 - std::exp(-t / 0.035)) * (0.6 + 0.4 * std::exp(-t / 0.25));
            v = 0.5 * a.Saw(f) + 0.5 * b.Saw(f * 1.003);
            // The cutoff follows the note, so low and high notes keep a like colour, but uses hz
            // and not f, so vibrato does not move it. With brightness 0.5 and swell 0.6 it is 3.3
            // times hz.
            filter.Set(hz * (1.2 + 7.0 * in.brightness * swell), 0.8);
            v = filter.Low(v) * 1.2;
        } else {
            // Two slightly detuned pulses, with a filter that opens on the attack.
            v = 0.55 * a.Pulse(f, in.duty) + 0.45 * b.Pulse(f * 1.004, in.duty);
            // Starts at 2.5 times the level it settles to. At 440 Hz with brightness 0.5 it falls
            // from 7700 Hz to 3080 Hz.
            const double cutoff = hz * (2.0 + 10.0 * in.brightness) * (1.0 + 1.5 * std::exp(-t / 0.08));
            filter.Set(cutoff, 0.9);
            v = filter.Low(v);
        }
        out[i] = static_cast<float>(v * env);
    }
    return out;
}

std::vector<float> Flute(const Instrument& in, double hz, double seconds, Rng& rng)
{
    std::vector<float> out(SecondsToFrames(in.env.Length(seconds)));
    Oscillator o1, o2, o3;
    Svf breath;
    breath.Set(hz * 2.0, 2.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = hz * VibratoRatio(in, t);
        const double env = in.env.Level(t, seconds);
        const double chiff = std::exp(-t / 0.04);
        // Each partial needs its own oscillator, because every call moves the phase on.
        double v = o1.Sine(f) + 0.22 * o2.Sine(f * 2.0) + 0.08 * o3.Sine(f * 3.0);
        // Breath noise around the octave above the note: its share falls from 0.43 at the attack
        // to 0.08 while the note is held.
        v += breath.Band(rng.Bipolar()) * (0.08 + 0.35 * chiff);
        out[i] = static_cast<float>(v * env * 0.8);
    }
    return out;
}

std::vector<float> Pad(const Instrument& in, double hz, double seconds)
{
    std::vector<float> out(SecondsToFrames(in.env.Length(seconds)));
    Oscillator o[3] = {Oscillator(0.0), Oscillator(0.31), Oscillator(0.67)};
    // Detuned by +7 and -8 cents. At 440 Hz the copies run at about 441.8 and 438.0 Hz, and the
    // unequal distances keep their beating from lining up.
    const double detune[3] = {1.0, std::pow(2.0, 7.0 / 1200.0), std::pow(2.0, -8.0 / 1200.0)};
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.0;
        for (int k = 0; k < 3; ++k) v += o[k].Saw(hz * detune[k]);
        // Unlike the lead voices, this cutoff ignores the pitch, so high notes sound softer. With
        // brightness 0.5 it sways between 1445 and 1955 Hz.
        filter.Set((400.0 + 2600.0 * in.brightness) * (1.0 + 0.15 * std::sin(kTwoPi * 0.3 * t)), 0.7);
        out[i] = static_cast<float>(filter.Low(v / 3.0) * in.env.Level(t, seconds));
    }
    return out;
}

std::vector<float> Organ(const Instrument& in, double hz, double seconds)
{
    std::vector<float> out(SecondsToFrames(in.env.Length(seconds)));
    Oscillator o[5];
    const double ratio[5] = {1.0, 2.0, 3.0, 4.0, 0.5};
    const double level[5] = {1.0, 0.55, 0.3, 0.18, 0.35};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.0;
        for (int k = 0; k < 5; ++k) v += level[k] * o[k].Sine(hz * ratio[k]);
        v += 0.4 * std::exp(-t / 0.05) * std::sin(kTwoPi * hz * 3.0 * t);  // key click of the percussion stop
        const double tremolo = 1.0 + 0.12 * std::sin(kTwoPi * 6.2 * t);
        // The five partial levels add up to 2.38, which 0.42 brings to about 1.0 before the click
        // and the tremolo.
        out[i] = static_cast<float>(v * 0.42 * tremolo * in.env.Level(t, seconds));
    }
    return out;
}

std::vector<float> Bass(const Instrument& in, double hz, double seconds)
{
    std::vector<float> out(SecondsToFrames(in.env.Length(seconds)));
    Oscillator a, b, sub;
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double env = in.env.Level(t, seconds);
        double v = 0.0;
        switch (in.voice) {
        case Voice::RoundBass: {
            // Sine body with a short bright pluck on top.
            const double pluck = std::exp(-t / 0.06);
            // The filter closes from hz * (2 + 8 * brightness) to twice the note, which leaves
            // mainly the sine body after the attack.
            filter.Set(hz * (2.0 + 8.0 * pluck * in.brightness), 0.8);
            v = 0.8 * a.Sine(hz) + 0.35 * filter.Low(b.Saw(hz)) + 0.15 * sub.Sine(hz * 2.0);
            v = SoftClip(v * 1.3) * 0.85;
            break;
        }
        case Voice::SynthBass: {
            const double cutoff = hz * 1.5 + (300.0 + 2400.0 * in.brightness) * std::exp(-t / 0.12);
            filter.Set(cutoff, 1.3);
            // The sub sine goes round the filter, so the fundamental keeps its weight while the
            // cutoff falls.
            v = filter.Low(0.6 * a.Saw(hz) + 0.4 * b.Pulse(hz * 1.003, 0.5)) + 0.55 * sub.Sine(hz);
            v = SoftClip(v * 1.2) * 0.9;
            break;
        }
        default: {
            // Stepped triangle of the old sound chips.
            const double tri = a.Triangle(hz);
            // Rounds to steps of 1/7.5: a value of 0.5 becomes 3.75, then 4, and comes out as
            // 0.533. The peaks round to 8 and so reach about 1.07.
            v = std::round(tri * 7.5) / 7.5;
            break;
        }
        }
        out[i] = static_cast<float>(v * env);
    }
    return out;
}

// Metallic cluster of square waves, the classic recipe for cymbals and hats.
double Metal(Oscillator* osc, double scale)
{
    static const double freqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double v = 0.0;
    for (int k = 0; k < 6; ++k) v += osc[k].Pulse(freqs[k] * scale, 0.5);
    return v / 6.0;
}

}  // namespace

std::vector<float> Instrument::Render(int midi, double velocity, double seconds, Rng& rng) const
{
    // Returns early because RenderDrum applies velocity and its own fade; going on would apply
    // both twice. For drums `midi` picks the piece of the kit, and `seconds` is not used.
    if (voice == Voice::Drums) return RenderDrum(kit, midi, velocity, rng);
    const double hz = MidiToHz(midi);
    std::vector<float> out;
    switch (voice) {
    case Voice::Pluck: out = Pluck(*this, hz, seconds, rng); break;
    // A modulator at 3.5 times the note gives partials off the harmonic series, which makes the
    // sound metallic.
    case Voice::Bell: out = Fm(*this, hz, seconds, 3.5, 2.2, 0.35); break;
    // Velocity changes the colour as well as the loudness: the index goes from 0.7 at velocity 0
    // to 1.4 at velocity 1.
    case Voice::EPiano: out = Fm(*this, hz, seconds, 1.0, 1.4 * (0.5 + 0.5 * velocity), 0.5); break;
    case Voice::SquareLead:
    case Voice::ChipLead:
    case Voice::Brass: out = Lead(*this, hz, seconds); break;
    case Voice::Flute: out = Flute(*this, hz, seconds, rng); break;
    case Voice::Pad: out = Pad(*this, hz, seconds); break;
    case Voice::Organ: out = Organ(*this, hz, seconds); break;
    // Every voice without a case above ends here, and Bass in turn plays those it does not name as
    // the stepped triangle.
    default: out = Bass(*this, hz, seconds); break;
    }
    for (float& s : out) s = static_cast<float>(s * velocity);
    // Whatever still rings when the buffer ends is faded, so no note stops with a click.
    const size_t fade = std::min<size_t>(out.size(), 240);
    // Runs backwards from the end, so the very last sample is multiplied by 0. The 240 samples
    // last 5 ms.
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i / static_cast<double>(fade));
    return out;
}

std::vector<float> RenderDrum(Kit kit, int midi, double velocity, Rng& rng)
{
    const bool chip = kit == Kit::Chip;
    const bool soft = kit == Kit::Soft;
    // The length depends on the drum alone. A note with no drum keeps this half second and comes
    // back silent.
    double length = 0.5;
    switch (midi) {
    case drum::kCrash: length = 2.0; break;
    case drum::kOpenHat: length = 0.6; break;
    case drum::kClosedHat: case drum::kShaker: case drum::kRim: length = 0.15; break;
    default: break;
    }
    std::vector<float> out(SecondsToFrames(length));
    Oscillator body, body2, metal[6];
    Svf f1, f2;
    OnePole hp;
    double held = 0.0;  // sample-and-hold noise for the chip kit's grit
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Drawn for every sample, whether the drum uses it or not, so the kit does not change how
        // far the Rng moves on.
        double noise = rng.Bipolar();
        if (chip) {
            // A new value every sixth sample, so the noise steps at 8000 Hz.
            if (i % 6 == 0) held = noise;
            noise = held;
        }
        double v = 0.0;
        switch (midi) {
        case drum::kKick: {
            const double start = soft ? 120.0 : 160.0, end = soft ? 48.0 : 50.0;
            // The pitch drops quickly from start to end: for the standard 160 to 50 Hz it is near
            // 90 Hz after 35 ms.
            const double f = end + (start - end) * std::exp(-t / (chip ? 0.02 : 0.035));
            const double decay = soft ? 0.18 : 0.28;
            v = body.Sine(f) * Hit(t, 0.002, decay) * 1.1;
            // Setting the filter again for each sample only rewrites its coefficients; the signal
            // state it carries is kept.
            f1.Set(soft ? 1500.0 : 4000.0, 0.7);
            v += f1.Low(noise) * std::exp(-t / 0.004) * (soft ? 0.15 : 0.4);
            v = SoftClip(v * 1.4);
            break;
        }
        case drum::kSnare: {
            const double tone = (body.Sine(185.0) + 0.5 * body2.Sine(330.0)) * std::exp(-t / 0.045) * 0.6;
            f1.Set(soft ? 3000.0 : 5200.0, 0.6);
            hp.Set(soft ? 900.0 : 1400.0);
            // Lowpass and highpass together leave a band of noise, which outlasts the short drum
            // tone above.
            const double n = hp.High(f1.Low(noise)) * std::exp(-t / (soft ? 0.09 : 0.13));
            v = (tone + n * 1.1) * (soft ? 0.7 : 1.0);
            break;
        }
        case drum::kClap: {
            double env = 0.0;
            // Three short bursts at 0, 11 and 22 ms, then a longer tail from 33 ms. Hit gives 0
            // before its time, and taking the maximum keeps overlapping bursts from adding up.
            for (int k = 0; k < 3; ++k) env = std::max(env, Hit(t - k * 0.011, 0.001, 0.008));
            env = std::max(env, Hit(t - 0.033, 0.001, 0.12));
            f1.Set(1300.0, 1.2);
            v = f1.Band(noise) * env * 1.6;
            break;
        }
        case drum::kRim: {
            f1.Set(1800.0, 4.0);
            v = (0.7 * body.Sine(1650.0) + 0.8 * f1.Band(noise)) * std::exp(-t / 0.012);
            break;
        }
        case drum::kClosedHat:
        case drum::kOpenHat: {
            hp.Set(7000.0);
            // The decay time here and the buffer length are what set an open hat apart from a
            // closed one.
            const double tau = midi == drum::kOpenHat ? 0.16 : 0.025;
            v = hp.High(0.6 * Metal(metal, 1.6) + 0.6 * noise) * Hit(t, 0.0005, tau) * (soft ? 0.5 : 0.8);
            break;
        }
        case drum::kShaker: {
            f1.Set(6500.0, 1.5);
            // The 12 ms rise gives a swish where the other drums strike almost at once.
            v = f1.Band(noise) * Hit(t, 0.012, 0.03) * 0.7;
            break;
        }
        case drum::kLowTom:
        case drum::kHighTom: {
            const double base = midi == drum::kLowTom ? 95.0 : 150.0;
            // Starts at 1.5 times the base and settles: the low tom falls from 142.5 to 95 Hz.
            const double f = base * (1.0 + 0.5 * std::exp(-t / 0.04));
            f1.Set(2500.0, 0.7);
            v = (body.Sine(f) + 0.2 * f1.Low(noise) * std::exp(-t / 0.01)) * Hit(t, 0.001, 0.18);
            break;
        }
        case drum::kCrash: {
            hp.Set(4500.0);
            // The decay is long enough that about 3 percent is left after 2 seconds, which the
            // closing fade takes to zero.
            v = hp.High(0.5 * Metal(metal, 2.3) + 0.7 * noise) * Hit(t, 0.001, 0.55) * 0.55;
            break;
        }
        default: break;
        }
        out[i] = static_cast<float>(v * velocity);
    }
    // Ensure the hit ends at silence.
    const size_t fade = std::min<size_t>(out.size(), 480);
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i / static_cast<double>(fade));
    return out;
}

}  // namespace audiogen
