#pragma once
// The small synthesis toolkit every sound is built from: oscillators, filters, envelopes and helpers.
#include <algorithm>
#include <cmath>

namespace audiogen {

constexpr int kSampleRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

inline double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline size_t SecondsToFrames(double s) { return static_cast<size_t>(std::max(0.0, s) * kSampleRate + 0.5); }
inline double SoftClip(double x) { return std::tanh(x); }

// Correction for a unit step inside one sample, keeps saw and pulse waves from aliasing.
inline double PolyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Phase accumulator; each call returns one sample at the given frequency and advances.
class Oscillator {
public:
    explicit Oscillator(double phase = 0.0) : phase_(phase) {}

    double Sine(double hz) { return Step(hz, std::sin(kTwoPi * phase_)); }
    double Saw(double hz)
    {
        const double dt = Dt(hz);
        return Step(hz, 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt));
    }
    double Pulse(double hz, double duty)
    {
        const double dt = Dt(hz);
        double v = phase_ < duty ? 1.0 : -1.0;
        v += PolyBlep(phase_, dt);
        v -= PolyBlep(std::fmod(phase_ - duty + 1.0, 1.0), dt);
        // A narrow pulse is mostly "low": take out that offset, or every note would start with a thump.
        return Step(hz, v - (2.0 * duty - 1.0));
    }
    double Triangle(double hz) { return Step(hz, 1.0 - 4.0 * std::fabs(phase_ - 0.5)); }
    double phase() const { return phase_; }

private:
    static double Dt(double hz) { return std::clamp(std::fabs(hz) / kSampleRate, 1e-9, 0.5); }
    double Step(double hz, double value)
    {
        phase_ += hz / kSampleRate;
        phase_ -= std::floor(phase_);
        return value;
    }
    double phase_;
};

// State-variable filter (trapezoidal form): stays stable while its cutoff sweeps every sample.
class Svf {
public:
    Svf() { Set(1000.0, 0.707); }
    void Set(double cutoff, double q)
    {
        cutoff = std::clamp(cutoff, 10.0, kSampleRate * 0.45);
        const double g = std::tan(kPi * cutoff / kSampleRate);
        k_ = 1.0 / std::max(q, 0.05);
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    void Process(double v0)
    {
        const double v3 = v0 - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        low_ = v2;
        band_ = v1;
        high_ = v0 - k_ * v1 - v2;
    }
    double Low(double x) { Process(x); return low_; }
    double High(double x) { Process(x); return high_; }
    // Unity gain at the centre frequency.
    double Band(double x) { Process(x); return band_ * k_; }

private:
    double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
    double low_ = 0.0, band_ = 0.0, high_ = 0.0;
};

class OnePole {
public:
    void Set(double cutoff) { a_ = 1.0 - std::exp(-kTwoPi * std::clamp(cutoff, 1.0, kSampleRate * 0.49) / kSampleRate); }
    double Low(double x) { return y_ += a_ * (x - y_); }
    double High(double x) { return x - Low(x); }

private:
    double a_ = 1.0, y_ = 0.0;
};

// Attack, decay to sustain, release after the note ends. Decay and release are exponential; the times
// given are until the level has nearly settled.
struct Adsr {
    double attack = 0.005;
    double decay = 0.2;
    double sustain = 0.7;
    double release = 0.1;

    double Held(double t) const
    {
        if (t < attack) return t / attack;
        return sustain + (1.0 - sustain) * std::exp(-(t - attack) * 5.0 / std::max(decay, 1e-4));
    }
    double Level(double t, double noteLength) const
    {
        if (t < noteLength) return Held(t);
        return Held(noteLength) * std::exp(-(t - noteLength) * 5.0 / std::max(release, 1e-4));
    }
    // How long a note of this length sounds, release included.
    double Length(double noteLength) const { return noteLength + release * 1.6; }
};

// Rises in `attack` seconds and falls exponentially with time constant `tau`.
inline double Hit(double t, double attack, double tau)
{
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

}  // namespace audiogen
