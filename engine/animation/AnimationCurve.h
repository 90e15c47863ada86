#pragma once
#include <vector>

namespace engine {

// One keyframed channel of a clip: ascending key times with values, sampled with the curve's interpolation.
// Smooth curves use monotone cubic tangents, so a curve never overshoots its keys (a fade to 0 stays >= 0).
class AnimationCurve {
public:
    enum class Interpolation { Linear, Smooth, Constant };

    AnimationCurve() = default;
    // Keys are sorted by time here; equal times keep their order (a jump).
    AnimationCurve(std::vector<float> times, std::vector<float> values, Interpolation interpolation);

    float Evaluate(float time) const;
    // The value of the last key at or before time, whatever the interpolation (on/off properties).
    float EvaluateStepped(float time) const;

    const std::vector<float>& times() const { return times_; }
    const std::vector<float>& values() const { return values_; }
    Interpolation interpolation() const { return interpolation_; }
    bool empty() const { return times_.empty(); }
    float lastTime() const { return times_.empty() ? 0.0f : times_.back(); }

private:
    void ComputeTangents();

    std::vector<float> times_;
    std::vector<float> values_;
    std::vector<float> tangents_;  // slopes at the keys, smooth curves only
    Interpolation interpolation_ = Interpolation::Linear;
};

}  // namespace engine
