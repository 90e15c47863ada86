#pragma once
#include <vector>

#include "AudioBuffer.h"

namespace audiogen {

// Stereo room: parallel damped combs into series allpasses per side, the right side slightly detuned
// from the left for width. Processes a whole buffer (mono send in, stereo return out).
class Reverb {
public:
    Reverb(double roomSize, double damping);
    AudioBuffer Process(const std::vector<float>& send);

private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> line;
        size_t pos = 0;
    };
    float RunSide(std::vector<Comb>& combs, std::vector<Allpass>& allpasses, float input);

    float feedback_;
    float damp_;
    std::vector<Comb> combs_[2];
    std::vector<Allpass> allpasses_[2];
};

// Echo that bounces between left and right, with a darkening feedback path.
class PingPongDelay {
public:
    PingPongDelay(double seconds, double feedback, double toneHz);
    AudioBuffer Process(const std::vector<float>& send);

private:
    size_t length_;
    double feedback_;
    double toneHz_;
};

}  // namespace audiogen
