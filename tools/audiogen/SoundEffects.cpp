/*
 * Renders sound effects from code: oscillators, filtered noise and instrument notes, shaped by
 * short envelopes. Most effects hand Synth a lambda that returns one sample for a given time, then
 * layer further clips with AddBuffer, AddNote or Crackle. Oscillators, filters and running phases
 * keep state between samples, so a lambda must run once per sample and in order. Seeds are fixed
 * numbers and the random draws come in a set order, so adding or moving a draw changes the noise
 * that follows it. EffectRecipes lists the functions with their settings, and nothing is rendered
 * until an entry's function is called.
 */
#include "SoundEffects.h"

#include <cmath>
#include <functional>

#include "Dsp.h"
#include "Instrument.h"
#include "Reverb.h"
#include "Rng.h"

namespace audiogen {
namespace {

// Fills a mono buffer sample by sample; `fn` gets the time in seconds.
AudioBuffer Synth(double seconds, const std::function<double(double)>& fn)
{
    // The loop calls fn once per sample in rising time, starting at 0. Lambdas with oscillators,
    // filters or a phase count on that: a skipped or repeated call would shift their pitch.
    AudioBuffer out(1, SecondsToFrames(seconds));
    auto& ch = out.channel(0);
    for (size_t i = 0; i < ch.size(); ++i) ch[i] = static_cast<float>(fn(static_cast<double>(i) / kSampleRate));
    return out;
}

void AddNote(AudioBuffer& dst, const Instrument& inst, int midi, double velocity, double start, double length, Rng& rng)
{
    // The generator is passed by reference, so each note moves it on. Reordering notes in an
    // effect can change the noise in the later ones.
    dst.AddMono(inst.Render(midi, velocity, length, rng), SecondsToFrames(start), 1.0f);
}

void AddBuffer(AudioBuffer& dst, const AudioBuffer& src, double start, double gain)
{
    // Only channel 0 of the source is read, which suits the mono clips made here.
    dst.AddMono(src.channel(0), SecondsToFrames(start), static_cast<float>(gain));
}

// A touch of room, for the musical effects, so they sit with the songs.
void AddRoom(AudioBuffer& buf, double amount, double size)
{
    // The wet signal is computed in full before the dry one is touched, so the reverb never hears
    // its own output.
    Reverb room(size, 0.5);
    const AudioBuffer wet = room.Process(buf.channel(0));
    auto& ch = buf.channel(0);
    // The two wet channels are averaged to mono and scaled: with amount 0.25 and wet samples 0.4
    // and 0.2, 0.075 is added. The loop stops at the dry length, so the clip does not grow and any
    // longer tail is dropped.
    for (size_t i = 0; i < ch.size(); ++i) ch[i] += static_cast<float>(amount * 0.5 * (wet.channel(0)[i] + wet.channel(1)[i]));
}

// Sparse random clicks (crackle, splinters, debris). `density(t)` is in clicks per second.
AudioBuffer Crackle(double seconds, uint64_t seed, const std::function<double(double)>& density, double lowHz,
                    double highHz, double clickTau)
{
    Rng rng(seed);
    AudioBuffer out(1, SecondsToFrames(seconds));
    auto& ch = out.channel(0);
    for (size_t i = 0; i < ch.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Each sample starts a click with probability density / sample rate, which averages out to
        // density clicks per second. At a density of 0 the test skips the sample.
        if (rng.Uniform() >= density(t) / kSampleRate) continue;
        Svf f;
        f.Set(rng.Range(lowHz, highHz), 2.5);
        const double amp = rng.Range(0.3, 1.0);
        // Six time constants bring the click down to about 0.25 percent of its start, so the cut
        // is not heard. A clickTau of 0.003 gives 18 ms.
        const size_t len = SecondsToFrames(clickTau * 6.0);
        // The second test stops clicks that begin near the end from writing past the buffer.
        // Clicks may overlap, which is why the samples are added and not assigned.
        for (size_t k = 0; k < len && i + k < ch.size(); ++k) {
            const double tk = static_cast<double>(k) / kSampleRate;
            ch[i + k] += static_cast<float>(f.Band(rng.Bipolar()) * amp * std::exp(-tk / clickTau));
        }
    }
    return out;
}

// ---- user interface ----

AudioBuffer ButtonPress()
{
    Rng rng(11);
    OnePole hp;
    hp.Set(3000.0);
    Oscillator o;
    return Synth(0.12, [&](double t) {
        // A round "pop": a sine that drops quickly in pitch, with a tiny tick on top.
        const double f = 650.0 + 900.0 * std::exp(-t / 0.018);
        const double body = o.Sine(f) * Hit(t, 0.0015, 0.028);
        const double tick = hp.High(rng.Bipolar()) * std::exp(-t / 0.0025) * 0.35;
        return body + tick;
    });
}

AudioBuffer ButtonToggle()
{
    Rng rng(12);
    Svf f;
    f.Set(3200.0, 3.0);
    Oscillator a, b;
    return Synth(0.13, [&](double t) {
        // A switch: a bright tick, then a lower tock as it seats.
        const double tick = (a.Sine(1850.0) * 0.7 + f.Band(rng.Bipolar())) * Hit(t, 0.0008, 0.007);
        const double t2 = t - 0.045;
        // The branch matters beyond silence: b is not called until the tock begins, so its phase
        // starts there, and the exponential, which would grow for negative t2, is never evaluated
        // early.
        const double tock = t2 > 0 ? b.Sine(1150.0 - 150.0 * std::exp(-t2 / 0.01)) * Hit(t2, 0.001, 0.018) * 0.8 : 0.0;
        return tick + tock;
    });
}

// ---- the car ----

// One combustion per firing: a sharp rise and a quick decay of pressure, weighted per cylinder so the
// engine has an uneven, throaty beat.
double FiringPulse(double phase, int cylinder)
{
    static const double weight[4] = {1.0, 0.82, 0.93, 0.78};
    // A straight rise over the first 1.5 percent of the phase, then a decay that has fallen to
    // about 0.002 by phase 1. It therefore meets the next pulse, which starts from 0, with almost
    // no step.
    const double p = phase < 0.015 ? phase / 0.015 : std::exp(-(phase - 0.015) * 6.5);
    // 0.16 is close to the mean of p over one firing (0.0075 from the rise plus about 0.154 from
    // the decay), so subtracting it removes nearly all the constant offset. The mask keeps the
    // index within the four weights.
    return (p - 0.16) * weight[cylinder & 3];
}

// Turns the firing pulse into engine sound through a bank of filters that remember earlier
// samples. Call Tone and Hiss once per sample, and use one object per clip so that no state
// carries over.
class EngineTone {
public:
    EngineTone()
    {
        throb_.Set(110.0, 1.6);
        bark_.Set(380.0, 2.5);
        rasp_.Set(1150.0, 2.0);
        hiss_.Set(1600.0, 0.8);
    }
    // Tonal part: a pure function of the firing phase (through linear filters).
    double Tone(double pulse, double throttle)
    {
        // Set on each call because the cutoff follows the throttle: 0.45 gives 1870 Hz, 0.9 gives
        // 3040 Hz. The constructor therefore leaves this filter alone.
        tone_.Set(700.0 + 2600.0 * throttle, 0.7);
        const double body = tone_.Low(pulse);
        return 0.9 * body + 1.1 * throb_.Band(pulse) + (0.5 + 0.6 * throttle) * bark_.Band(pulse) +
               (0.5 + 0.8 * throttle) * rasp_.Band(pulse);
    }
    // Exhaust hiss: noise shaped by the same firing pulses.
    double Hiss(double pulse, double noise) { return hiss_.Band(noise * (0.2 + std::max(0.0, pulse))) * 0.35; }

private:
    Svf tone_, throb_, bark_, rasp_, hiss_;
};

AudioBuffer CarEngine()
{
    // Recorded at a low idle; the car raises the pitch with speed. One firing lasts exactly 872 samples
    // and the loop holds a whole number of four-cylinder cycles, so the tone repeats sample for sample.
    const size_t period = 872;
    const size_t cycle = period * 4;
    const size_t loop = cycle * 28;
    // A whole number of cycles, so the first sample kept still falls on the start of cylinder 0.
    const size_t preroll = cycle * 40;  // lets the filters settle into their steady state
    const size_t fade = SecondsToFrames(0.3);
    EngineTone tone;
    Rng rng(20);
    AudioBuffer out(1, loop);
    // The hiss is random and does not repeat like the tone. It needs fade extra frames past the
    // loop for the crossfade to blend over the seam.
    AudioBuffer hiss(1, loop + fade);
    for (size_t n = 0; n < preroll + loop + fade; ++n) {
        const double phase = static_cast<double>(n % period) / static_cast<double>(period);
        const int cylinder = static_cast<int>((n / period) % 4);
        // A slow sway in load, periodic in the loop, keeps it from sounding like a buzzer.
        const double sway = std::sin(kTwoPi * static_cast<double>(n % loop) / static_cast<double>(loop) * 2.0);
        const double pulse = FiringPulse(phase, cylinder) * (1.0 + 0.06 * sway);
        const double t = tone.Tone(pulse, 0.45);
        const double h = tone.Hiss(pulse, rng.Bipolar());
        if (n >= preroll) {
            const size_t i = n - preroll;
            // The tone stops at the loop length and gets no crossfade, since its next sample would
            // match its first once the filters have settled.
            if (i < loop) out.channel(0)[i] = static_cast<float>(t);
            hiss.channel(0)[i] = static_cast<float>(h);
        }
    }
    hiss.CrossfadeLoop(loop, fade);
    AddBuffer(out, hiss, 0.0, 1.0);
    return out;
}

AudioBuffer WarmUpEngine()
{
    Rng rng(21);
    EngineTone tone;
    Oscillator starter;
    Svf starterFilter;
    starterFilter.Set(900.0, 1.0);
    double phase = 0.0;
    int cylinder = 0;
    return Synth(3.0, [&](double t) {
        double v = 0.0;
        // Starter motor: a whine that labours on each compression stroke.
        if (t < 0.8) {
            // Swings between 0.1 and 1.0 at 8.5 strokes a second. It drives both the whine's
            // pitch, 156 to 210 Hz, and its loudness, so the motor drops and weakens together.
            const double labour = 0.55 + 0.45 * std::sin(kTwoPi * 8.5 * t);
            const double whine = starterFilter.Low(starter.Saw(150.0 + 60.0 * labour)) * labour;
            // The last factor fades the whine to zero between 0.72 and 0.8 s, so leaving the
            // branch makes no click. The engine has already started at 0.62 s, so the two overlap.
            v += whine * Hit(t, 0.02, 0.6) * 0.6 * (t > 0.72 ? std::max(0.0, 1.0 - (t - 0.72) / 0.08) : 1.0);
        }
        // Then it catches: a rev up and down to idle.
        if (t > 0.62) {
            const double u = t - 0.62;
            const double rev = 1.0 - std::exp(-u / 0.18);
            double hz = 14.0 + 86.0 * rev;
            // Replaces the rising curve once the rev has peaked: it starts at 100 firings a second
            // and falls towards 40.
            if (u > 0.45) hz = 40.0 + 60.0 * std::exp(-(u - 0.45) / 0.35);
            // The phase is summed step by step, so a change of rate bends the pitch without a jump
            // in the wave. Each wrap passes to the next cylinder, and one subtraction is enough
            // because a step is far smaller than 1.
            phase += hz / kSampleRate;
            if (phase >= 1.0) {
                phase -= 1.0;
                cylinder = (cylinder + 1) & 3;
            }
            const double throttle = u < 0.5 ? 0.9 : 0.4;
            const double pulse = FiringPulse(phase, cylinder);
            // Fades in over 50 ms and out from 2.6 s, reaching zero at 3.0 s, the length of the
            // clip.
            const double level = std::min(1.0, u / 0.05) * (t > 2.6 ? std::max(0.0, 1.0 - (t - 2.6) / 0.4) : 1.0);
            v += (tone.Tone(pulse, throttle) + tone.Hiss(pulse, rng.Bipolar())) * level;
        }
        return v;
    });
}

// Shared by both brake sounds. seconds must be above zero, since it divides the time and also
// scales the decays, so a longer clip is stretched and not just held.
AudioBuffer BrakeSqueal(double seconds, double pitch, double scrubLevel, uint64_t seed)
{
    Rng rng(seed);
    Oscillator a, b, chatter;
    Svf scrub, rough;
    scrub.Set(750.0, 0.9);
    rough.Set(30.0, 0.7);
    return Synth(seconds, [&](double t) {
        const double u = t / seconds;
        const double hz = pitch * (1.0 - 0.12 * u) * (1.0 + 0.004 * std::sin(kTwoPi * 7.0 * t));
        // The squeal stutters as the pad grabs and slips.
        const double grab = 0.75 + 0.25 * chatter.Sine(22.0) + 1.5 * rough.Low(rng.Bipolar());
        // The rough noise can push grab below zero; the clamp turns that into a short silence
        // where the tone would otherwise come back inverted. The second partial, at 2.01 times the
        // pitch, drifts against the first and roughens the tone.
        const double squeal = (a.Sine(hz) + 0.3 * b.Sine(hz * 2.01)) * std::max(0.0, grab);
        // One minus u cubed leaves the level nearly alone early on (0.875 halfway) and closes it
        // to zero at the end.
        const double env = Hit(t, 0.03, seconds * 0.5) * (1.0 - std::pow(u, 3.0));
        const double tyre = scrub.Band(rng.Bipolar()) * scrubLevel * Hit(t, 0.01, seconds * 0.4);
        return (0.6 * squeal + tyre) * env;
    });
}

AudioBuffer Brake() { return BrakeSqueal(0.6, 2350.0, 0.5, 30); }
// Longer, lower and with more tyre noise than Brake: the pitch slides from 1950 Hz down 12 percent
// to about 1716 Hz.
AudioBuffer StrongBrake() { return BrakeSqueal(1.3, 1950.0, 0.9, 31); }

AudioBuffer LandingThump()
{
    Rng rng(40);
    Oscillator body;
    Svf low, clink;
    low.Set(420.0, 0.7);
    clink.Set(2600.0, 6.0);
    return Synth(0.5, [&](double t) {
        const double f = 42.0 + 60.0 * std::exp(-t / 0.04);
        const double thump = body.Sine(f) * Hit(t, 0.002, 0.1);
        const double dirt = low.Low(rng.Bipolar()) * Hit(t, 0.001, 0.045) * 1.2;
        // The suspension knocks once as it bottoms out.
        const double knock = clink.Band(rng.Bipolar()) * Hit(t - 0.035, 0.0005, 0.012) * 0.5;
        return SoftClip(1.4 * (thump + dirt + knock));
    });
}

AudioBuffer TireLoss()
{
    Rng rng(50);
    Oscillator thump;
    OnePole hp;
    hp.Set(2500.0);
    Svf pop;
    pop.Set(1200.0, 0.8);
    double flapPhase = 0.0;
    return Synth(1.1, [&](double t) {
        const double bang = pop.Band(rng.Bipolar()) * Hit(t, 0.0005, 0.008) * 1.6 + thump.Sine(120.0) * Hit(t, 0.001, 0.05);
        // Air rushing out while the loose rubber flaps, slower and slower.
        flapPhase += (18.0 * std::exp(-t / 0.6) + 5.0) / kSampleRate;
        // The rate keeps changing, from 23 flaps a second at the start to about 8 at the end, so
        // it is summed into flapPhase and not multiplied by time. The level moves between 0.2 and
        // 1.0.
        const double flapping = 0.6 + 0.4 * std::sin(kTwoPi * flapPhase);
        const double air = hp.High(rng.Bipolar()) * Hit(t - 0.01, 0.02, 0.35) * flapping * 0.55;
        return bang + air;
    });
}

AudioBuffer NitroStart()
{
    Rng rng(60);
    Svf sweep, rumble;
    rumble.Set(160.0, 0.7);
    Oscillator whine, thump;
    return Synth(0.9, [&](double t) {
        sweep.Set(300.0 + 2200.0 * (1.0 - std::exp(-t / 0.2)), 1.4);
        const double n = rng.Bipolar();
        // Settles at the level of the boost loop, which the car starts as soon as this ends.
        const double env = (Hit(t, 0.025, 0.5) * 0.7 + 0.3) * (t < 0.87 ? 1.0 : std::max(0.0, 1.0 - (t - 0.87) / 0.03));
        const double whoosh = sweep.Band(n) * env * 1.2;
        const double roar = rumble.Low(n) * env * 1.6;
        const double boom = thump.Sine(55.0 + 60.0 * std::exp(-t / 0.05)) * Hit(t, 0.003, 0.09);
        const double jet = whine.Sine(700.0 + 700.0 * (1.0 - std::exp(-t / 0.25))) * env * 0.12;
        return whoosh + roar + boom + jet;
    });
}

AudioBuffer NitroLoop()
{
    // The rush of the burning boost. Its whine and its flutter run whole cycles within the loop; the noise
    // is crossfaded over the seam.
    const size_t loop = SecondsToFrames(1.5);
    const size_t fade = SecondsToFrames(0.3);
    Rng rng(61);
    Svf band, rumble;
    band.Set(950.0, 0.7);
    rumble.Set(170.0, 0.7);
    AudioBuffer noise(1, loop + fade);
    // The first 4800 samples only let the filters settle and are thrown away; otherwise the loop
    // would begin with their start-up.
    for (size_t i = 0; i < loop + fade + 4800; ++i) {
        const double n = rng.Bipolar();
        const double v = band.Band(n) * 0.9 + rumble.Low(n) * 1.4;
        if (i >= 4800) noise.channel(0)[i - 4800] = static_cast<float>(v);
    }
    noise.CrossfadeLoop(loop, fade);
    AudioBuffer out(1, loop);
    for (size_t i = 0; i < loop; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(loop);
        // The counts are cycles per loop, not hertz: 9 and 23 over 1.5 s are 6 and about 15.3 Hz.
        // They must stay whole to join at the seam, and changing the loop length changes the
        // pitches with it.
        const double flutter = 1.0 + 0.12 * std::sin(kTwoPi * 9.0 * u) + 0.06 * std::sin(kTwoPi * 23.0 * u);
        const double whine = 0.08 * std::sin(kTwoPi * 1800.0 * u) + 0.04 * std::sin(kTwoPi * 3600.0 * u);  // 1200 Hz
        out.channel(0)[i] = static_cast<float>(noise.channel(0)[i] * flutter + whine);
    }
    return out;
}

// ---- props ----

AudioBuffer CrateBreak()
{
    Rng rng(70);
    AudioBuffer out(1, SecondsToFrames(0.8));
    // Each impact rings the planks' modes; three impacts as the crate splits.
    const double modes[4] = {310.0, 620.0, 1030.0, 1680.0};
    const double hits[3] = {0.0, 0.022, 0.058};
    for (int h = 0; h < 3; ++h) {
        Svf crack;
        crack.Set(2400.0 + 600.0 * h, 0.9);
        const double amp = h == 0 ? 1.0 : 0.7;
        // Later impacts ring the same modes 7 and 14 percent higher, so the three do not sound
        // like one hit repeated.
        const double detune = 1.0 + 0.07 * h;
        AudioBuffer hit = Synth(0.3, [&](double t) {
            double v = crack.Band(rng.Bipolar()) * Hit(t, 0.0005, 0.008) * 2.4;
            // Higher modes die sooner and start quieter: decays run from 0.06 to 0.03 s and levels
            // from 0.5 to 0.23. Both formulas hold for a few more modes only, as the decay reaches
            // zero at m = 6.
            for (int m = 0; m < 4; ++m)
                v += std::sin(kTwoPi * modes[m] * detune * t) * std::exp(-t / (0.06 - 0.01 * m)) * (0.5 - 0.09 * m);
            return v * amp;
        });
        AddBuffer(out, hit, hits[h], 1.0);
    }
    // Splinters start at 0.08 s, after the last impact at 0.058 s, and average about 27 clicks
    // over the clip.
    AddBuffer(out, Crackle(0.8, 71, [](double t) { return t < 0.08 ? 0.0 : 180.0 * std::exp(-(t - 0.08) / 0.15); }, 1200.0,
                           4500.0, 0.003), 0.0, 0.6);
    return out;
}

AudioBuffer Bumper()
{
    Oscillator thunk;
    double phase = 0.0;
    return Synth(0.85, [&](double t) {
        // A spring: pitch wobbling fast and settling, with a soft thunk under the hit.
        const double wobble = 1.0 + 0.28 * std::exp(-t / 0.28) * std::sin(kTwoPi * 13.0 * t);
        const double hz = 240.0 * wobble * (1.0 + 0.12 * t);
        phase += hz / kSampleRate;
        // Sets how strongly a wave at twice the pitch bends the phase below: 2.2 at the hit,
        // falling towards 0.6, so the spring starts bright and mellows.
        const double bright = 0.6 + 1.6 * std::exp(-t / 0.22);
        const double boing = std::sin(kTwoPi * phase + bright * std::sin(kTwoPi * 2.0 * phase)) * Hit(t, 0.003, 0.3);
        const double low = thunk.Sine(90.0 + 80.0 * std::exp(-t / 0.02)) * Hit(t, 0.001, 0.05) * 0.7;
        return boing + low;
    });
}

AudioBuffer Explosion()
{
    Rng rng(80);
    Svf rumble, crack;
    crack.Set(3000.0, 0.6);
    Oscillator boom;
    AudioBuffer out = Synth(2.4, [&](double t) {
        // The cutoff drops from 3980 Hz towards 180 Hz, so the same noise opens as a blast and
        // turns into a low rumble.
        rumble.Set(180.0 + 3800.0 * std::exp(-t / 0.12), 0.8);
        const double n = rng.Bipolar();
        const double blast = crack.Low(n) * Hit(t, 0.0005, 0.015) * 1.2;
        const double body = rumble.Low(n) * Hit(t, 0.004, 0.55) * 2.2;
        const double low = boom.Sine(28.0 + 55.0 * std::exp(-t / 0.1)) * Hit(t, 0.003, 0.35) * 1.3;
        return SoftClip(1.6 * (blast + body + low)) * 0.9;
    });
    // Added after the soft clip, so the debris stays crisp and is not squashed under the blast.
    AddBuffer(out, Crackle(2.4, 81, [](double t) { return t < 0.1 ? 0.0 : 60.0 * std::exp(-(t - 0.1) / 0.6); }, 600.0, 3500.0,
                           0.006), 0.0, 0.5);
    out.FadeOut(0.3);
    return out;
}

AudioBuffer Whoosh(double seconds, double fromHz, double toHz, double peakAt, uint64_t seed)
{
    Rng rng(seed);
    Svf sweep, sweep2;
    return Synth(seconds, [&](double t) {
        const double u = t / seconds;
        // Moves by equal ratios, which the ear takes as a steady glide: from 450 to 5000 Hz the
        // midpoint is 1500 Hz. Both frequencies must be above zero.
        const double hz = fromHz * std::pow(toHz / fromHz, u);
        sweep.Set(hz, 1.6);
        sweep2.Set(hz * 1.6, 2.0);
        const double n = rng.Bipolar();
        // Swells to its peak and falls away, like air rushing past.
        const double env = u < peakAt ? std::pow(u / peakAt, 1.6) : std::pow((1.0 - u) / (1.0 - peakAt), 1.3);
        return (sweep.Band(n) + 0.5 * sweep2.Band(n)) * env;
    });
}

AudioBuffer FloorBoost()
{
    AudioBuffer out = Whoosh(0.75, 450.0, 5000.0, 0.35, 90);
    Oscillator zap;
    Svf zf;
    zf.Set(2500.0, 0.7);
    AudioBuffer rise = Synth(0.45, [&](double t) {
        // The saw climbs two octaves over the clip, 220 to 880 Hz, passing 440 Hz at the halfway
        // point.
        return zf.Low(zap.Saw(220.0 * std::pow(4.0, t / 0.45))) * Hit(t, 0.02, 0.15) * 0.35;
    });
    AddBuffer(out, rise, 0.0, 1.0);
    return out;
}

AudioBuffer RingOfFire()
{
    AudioBuffer out = Whoosh(1.0, 280.0, 2200.0, 0.4, 100);
    Rng rng(101);
    Svf roar;
    roar.Set(240.0, 0.7);
    AudioBuffer fire = Synth(1.0, [&](double t) { return roar.Low(rng.Bipolar()) * Hit(t, 0.15, 0.3) * 1.4; });
    AddBuffer(out, fire, 0.0, 1.0);
    // The crackle swells and fades on an envelope like the roar's instead of starting at full
    // density, so the sparks seem to belong to the flames.
    AddBuffer(out, Crackle(1.0, 102, [](double t) { return 90.0 * Hit(t, 0.2, 0.35); }, 1800.0, 6000.0, 0.0025), 0.0, 0.7);
    out.FadeOut(0.15);
    return out;
}

AudioBuffer Splash()
{
    Rng rng(110);
    Svf spray, body;
    spray.Set(1700.0, 0.7);
    body.Set(260.0, 0.8);
    AudioBuffer out = Synth(1.2, [&](double t) {
        const double n = rng.Bipolar();
        return spray.Band(n) * Hit(t, 0.004, 0.16) * 1.1 + body.Low(n) * Hit(t, 0.002, 0.07) * 1.6;
    });
    // Bubbles: short rising chirps, thinning out.
    Rng bubbles(111);
    for (int k = 0; k < 26; ++k) {
        // The power crowds the starts towards the beginning: a draw of 0.5 gives about 0.31 s and
        // not 0.5 s. Starts stay below 0.95 s, so even the longest bubble ends within the 1.2 s
        // clip.
        const double start = 0.05 + std::pow(bubbles.Uniform(), 1.8) * 0.9;
        const double hz = bubbles.Range(380.0, 1300.0);
        const double len = bubbles.Range(0.03, 0.07);
        const double amp = bubbles.Range(0.15, 0.4) * (1.0 - start);
        // phase is captured by value and starts at zero for each bubble. The pitch rises to 2.2
        // times hz, and the half sine over len begins and ends at zero, which avoids clicks.
        AudioBuffer b = Synth(len, [&, phase = 0.0](double t) mutable {
            phase += hz * (1.0 + 1.2 * t / len) / kSampleRate;
            return std::sin(kTwoPi * phase) * std::sin(kPi * t / len);
        });
        AddBuffer(out, b, start, amp);
    }
    out.FadeOut(0.1);
    return out;
}

// ---- rewards and results ----

Instrument BellVoice()
{
    Instrument bell;
    bell.voice = Voice::Bell;
    bell.env = {0.002, 0.4, 0.5, 0.3};
    bell.ring = 0.9;
    return bell;
}

Instrument PulseVoice(double release = 0.08)
{
    Instrument lead;
    lead.voice = Voice::SquareLead;
    lead.duty = 0.3;
    lead.brightness = 0.55;
    lead.env = {0.003, 0.15, 0.6, release};
    lead.vibrato = 0.15;
    lead.vibratoDelay = 0.12;
    return lead;
}

Instrument BrassVoice(double brightness = 0.6)
{
    Instrument brass;
    brass.voice = Voice::Brass;
    brass.brightness = brightness;
    brass.env = {0.02, 0.3, 0.8, 0.15};
    brass.vibrato = 0.12;
    brass.vibratoDelay = 0.25;
    return brass;
}

// Times are in seconds from the start of the clip. Notes may share a start to form a chord, as the
// last two of Stunt2 do.
struct JingleNote {
    double start;
    double length;
    int midi;
};

// Plays each note on the pulse lead with a bell an octave above, then adds room and fades last so
// the reverb is faded too. seconds must leave space after the last note for its ring.
AudioBuffer Jingle(const std::vector<JingleNote>& notes, double seconds, uint64_t seed, double sparkleAt)
{
    Rng rng(seed);
    AudioBuffer out(1, SecondsToFrames(seconds));
    const Instrument lead = PulseVoice();
    const Instrument bell = BellVoice();
    for (const JingleNote& n : notes) {
        AddNote(out, lead, n.midi, 0.55, n.start, n.length, rng);
        AddNote(out, bell, n.midi + 12, 0.35, n.start, n.length, rng);
    }
    // A negative time means no cymbal or snare. The time is not derived from the notes, so when a
    // jingle is edited its sparkle must be moved to match the start of the last note.
    if (sparkleAt >= 0.0) {
        // A little cymbal shimmer on the last note.
        out.AddMono(RenderDrum(Kit::Pop, drum::kCrash, 0.25, rng), SecondsToFrames(sparkleAt), 1.0f);
        out.AddMono(RenderDrum(Kit::Pop, drum::kSnare, 0.35, rng), SecondsToFrames(sparkleAt), 1.0f);
    }
    AddRoom(out, 0.25, 0.45);
    out.FadeOut(0.1);
    return out;
}

AudioBuffer Stunt1()
{
    // C major arpeggio up to a held top note.
    return Jingle({{0.0, 0.07, 72}, {0.07, 0.07, 76}, {0.14, 0.07, 79}, {0.21, 0.38, 84}}, 0.95, 120, 0.21);
}

AudioBuffer Stunt2()
{
    // D major: a quick pickup, then a two-note "ta-daa".
    return Jingle({{0.0, 0.06, 69}, {0.06, 0.06, 74}, {0.14, 0.12, 78}, {0.28, 0.36, 81}, {0.28, 0.36, 86}}, 1.0, 121,
                  0.28);
}

AudioBuffer Stunt3()
{
    // F major: a bouncing run that lands high.
    return Jingle({{0.0, 0.06, 77}, {0.06, 0.06, 79}, {0.12, 0.06, 81}, {0.18, 0.1, 84}, {0.3, 0.06, 81}, {0.36, 0.4, 89}},
                  1.1, 122, 0.36);
}

AudioBuffer Collectable()
{
    Rng rng(130);
    AudioBuffer out(1, SecondsToFrames(0.7));
    Instrument bell = BellVoice();
    bell.ring = 0.5;
    AddNote(out, bell, 83, 0.7, 0.0, 0.06, rng);
    AddNote(out, bell, 88, 0.8, 0.06, 0.25, rng);
    Instrument glint = PulseVoice(0.05);
    glint.duty = 0.5;
    glint.vibrato = 0.0;
    const int shimmer[4] = {88, 92, 95, 100};
    // Four quick high notes 35 ms apart, each 30 ms long. They begin at 0.1 s, while the second
    // bell is still sounding, and so act as a glitter on top of it.
    for (int k = 0; k < 4; ++k) AddNote(out, glint, shimmer[k], 0.18, 0.1 + 0.035 * k, 0.03, rng);
    AddRoom(out, 0.2, 0.4);
    out.FadeOut(0.1);
    return out;
}

AudioBuffer EndLevelSuccess()
{
    Rng rng(140);
    AudioBuffer out(1, SecondsToFrames(3.0));
    const Instrument brass = BrassVoice(0.7);
    // "Ta-ta-ta-taaa": a triplet pickup into a held C major chord.
    const double step = 0.12;
    const int pickup[3] = {67, 67, 67};
    for (int k = 0; k < 3; ++k) AddNote(out, brass, pickup[k], 0.7, k * step, step * 0.8, rng);
    AddNote(out, brass, 72, 0.7, 3 * step, 0.22, rng);
    AddNote(out, brass, 71, 0.6, 3 * step + 0.24, 0.1, rng);
    // Three pickup steps, then a C and a short B, lead to 0.72 s. The chord, the bell run, the
    // kick and the crash all hang on this value, so they move together if the step changes.
    const double chordAt = 3 * step + 0.36;
    // The two upper notes are struck a little harder, 0.55 against 0.45, so the top of the chord
    // carries the tune.
    for (int note : {60, 64, 67, 72, 76}) AddNote(out, brass, note, note >= 72 ? 0.55 : 0.45, chordAt, 1.5, rng);
    const Instrument bell = BellVoice();
    const int arp[6] = {84, 88, 91, 96, 91, 96};
    for (int k = 0; k < 6; ++k) AddNote(out, bell, arp[k], 0.3, chordAt + 0.08 * k, 0.2, rng);
    Instrument kit;
    kit.voice = Voice::Drums;
    // With a drum voice the note number names the drum, so AddNote serves here too. The three
    // snares fall on the same steps as the pickup notes.
    for (int k = 0; k < 3; ++k) AddNote(out, kit, drum::kSnare, 0.35, k * step, 0.1, rng);
    AddNote(out, kit, drum::kKick, 0.9, chordAt, 0.1, rng);
    AddNote(out, kit, drum::kCrash, 0.6, chordAt, 0.1, rng);
    AddRoom(out, 0.3, 0.6);
    out.FadeOut(0.6);
    return out;
}

AudioBuffer EndLevelFail()
{
    Rng rng(150);
    AudioBuffer out(1, SecondsToFrames(2.6));
    Instrument brass = BrassVoice(0.45);
    brass.vibrato = 0.0;
    // The sad trombone: three falling notes and a long, wobbling last one.
    const int notes[4] = {67, 66, 65, 64};
    for (int k = 0; k < 3; ++k) AddNote(out, brass, notes[k], 0.7, k * 0.36, 0.3, rng);
    // A copy, so that the three short notes stay without vibrato and only the long one wobbles. It
    // starts at 1.08 s, one 0.36 s step after the third.
    Instrument last = brass;
    last.vibrato = 0.35;
    last.vibratoRate = 4.5;
    last.vibratoDelay = 0.2;
    AddNote(out, last, notes[3], 0.75, 3 * 0.36, 1.1, rng);
    // The same note an octave lower and softer, to give the ending more weight.
    AddNote(out, last, notes[3] - 12, 0.45, 3 * 0.36, 1.1, rng);
    AddRoom(out, 0.2, 0.5);
    out.FadeOut(0.4);
    return out;
}

AudioBuffer FailFlipped()
{
    Rng rng(160);
    AudioBuffer out(1, SecondsToFrames(1.4));
    // A crunch of metal, then a falling "bwoww".
    Svf crunch;
    crunch.Set(1400.0, 1.0);
    AudioBuffer hit = Synth(0.3, [&](double t) {
        return crunch.Band(rng.Bipolar()) * Hit(t, 0.001, 0.04) + std::sin(kTwoPi * 70.0 * t) * Hit(t, 0.001, 0.08);
    });
    AddBuffer(out, hit, 0.0, 1.0);
    AddBuffer(out, Crackle(0.4, 161, [](double t) { return 200.0 * std::exp(-t / 0.1); }, 1500.0, 5000.0, 0.003), 0.02, 0.5);
    Oscillator saw;
    Svf wah;
    AudioBuffer slide = Synth(1.1, [&](double t) {
        const double u = t / 1.1;
        // Falls by equal ratios from 392 Hz to 30 percent of that, about 118 Hz, with a 2 percent
        // waver on top.
        const double hz = 392.0 * std::pow(0.3, u) * (1.0 + 0.02 * std::sin(kTwoPi * 6.0 * t));
        // The cutoff tracks the falling pitch and also closes in on it, from five times the pitch
        // to twice, which gives the vowel-like "wow".
        wah.Set(hz * (2.0 + 3.0 * (1.0 - u)), 1.5);
        return wah.Low(saw.Saw(hz)) * Hit(t, 0.02, 0.6) * (1.0 - u);
    });
    AddBuffer(out, slide, 0.12, 0.9);
    out.FadeOut(0.1);
    return out;
}

}  // namespace

// The table is built once and the reference stays valid for the whole run. Names must match
// exactly: "button press" and "button_press" are different clips, and "break" is the brake sound.
// The flag is true for the two clips built to loop, CarEngine and NitroLoop.
const std::vector<EffectRecipe>& EffectRecipes()
{
    // Entry volumes balance the clips against each other: all are made to the same peak, but a click
    // should sit under the music and an explosion should not.
    static const std::vector<EffectRecipe> recipes{
        {"button press", 0.6, false, 1, ButtonPress},
        {"button_press", 0.6, false, 1, ButtonToggle},
        {"warm up engine", 0.7, false, 2, WarmUpEngine},
        {"car engine", 0.45, true, 0, CarEngine},
        {"stunt 1", 0.75, false, 2, Stunt1},
        {"stunt 2", 0.75, false, 2, Stunt2},
        {"stunt 3", 0.75, false, 2, Stunt3},
        {"ring of fire", 0.8, false, 3, RingOfFire},
        {"fail flipped", 0.85, false, 3, FailFlipped},
        {"collectable", 0.7, false, 2, Collectable},
        {"endlevel fail", 0.85, false, 1, EndLevelFail},
        {"endlevel success", 0.85, false, 2, EndLevelSuccess},
        {"crate break", 0.8, false, 6, CrateBreak},
        {"bumper", 0.8, false, 2, Bumper},
        {"Explosion", 1.0, false, 4, Explosion},
        {"floor boost", 0.75, false, 2, FloorBoost},
        {"car falling", 0.8, false, 4, LandingThump},
        {"break", 0.5, false, 2, Brake},
        {"strong break", 0.6, false, 2, StrongBrake},
        {"tire loss", 0.85, false, 6, TireLoss},
        {"car nitro start", 0.7, false, 3, NitroStart},
        {"car nitro", 0.45, true, 0, NitroLoop},
        {"splash", 0.8, false, 5, Splash},
    };
    return recipes;
}

}  // namespace audiogen
