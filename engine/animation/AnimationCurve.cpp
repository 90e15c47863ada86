/*
 * Builds a time-sorted keyframe channel once, then samples it at arbitrary times. The constructor
 * pairs and sorts the keys and, for smooth curves, precomputes a slope per key; both evaluators
 * then find their place by binary search and change nothing. Times, values and, on smooth curves,
 * slopes are read with the same index, so they must keep equal length and order.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<float> times, std::vector<float> values, Interpolation interpolation)
    : interpolation_(interpolation) {
    // Surplus entries of the longer list are dropped, so that each time has a value.
    const size_t n = std::min(times.size(), values.size());
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
    times_.reserve(n);
    values_.reserve(n);
    for (size_t i : order) {
        times_.push_back(times[i]);
        values_.push_back(values[i]);
    }
    if (interpolation_ == Interpolation::Smooth) ComputeTangents();
}

// Fritsch–Carlson: centred slopes, zeroed at extrema and limited so that each segment stays monotone.
void AnimationCurve::ComputeTangents() {
    const size_t n = times_.size();
    tangents_.assign(n, 0.0f);
    // Below three keys the slopes stay 0, so a two-key smooth curve eases in and out. The end keys
    // of longer curves keep slope 0 as well.
    if (n < 3) return;
    std::vector<float> secant(n - 1, 0.0f);
    for (size_t i = 0; i + 1 < n; ++i) {
        float dt = times_[i + 1] - times_[i];
        secant[i] = dt > 0.0f ? (values_[i + 1] - values_[i]) / dt : 0.0f;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        float a = secant[i - 1];
        float b = secant[i];
        if (a * b <= 0.0f) continue;
        tangents_[i] = (a + b) * 0.5f;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        float s = secant[i];
        if (s == 0.0f) {
            tangents_[i] = 0.0f;
            tangents_[i + 1] = 0.0f;
            continue;
        }
        float alpha = tangents_[i] / s;
        float beta = tangents_[i + 1] / s;
        float h = alpha * alpha + beta * beta;
        // Example: secants 1 and 10 centre to a slope of 5.5. On the first segment alpha is 0,
        // beta 5.5 and h 30.25, so the slope is cut to 3.
        if (h > 9.0f) {
            float k = 3.0f / std::sqrt(h);
            tangents_[i] = k * alpha * s;
            tangents_[i + 1] = k * beta * s;
        }
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (times_.empty()) return 0.0f;
    if (time <= times_.front()) return values_.front();
    if (time >= times_.back()) return values_.back();
    // First key after time; the segment is [hi - 1, hi].
    auto it = std::upper_bound(times_.begin(), times_.end(), time);
    size_t hi = static_cast<size_t>(it - times_.begin());
    size_t lo = hi - 1;
    float t0 = times_[lo];
    float t1 = times_[hi];
    float v0 = values_[lo];
    float v1 = values_[hi];
    if (interpolation_ == Interpolation::Constant) return v0;
    float dt = t1 - t0;
    if (dt <= 0.0f) return v1;
    float u = (time - t0) / dt;
    if (interpolation_ == Interpolation::Linear) return v0 + (v1 - v0) * u;
    float u2 = u * u;
    float u3 = u2 * u;
    float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    float h10 = u3 - 2.0f * u2 + u;
    float h01 = -2.0f * u3 + 3.0f * u2;
    float h11 = u3 - u2;
    return h00 * v0 + h10 * dt * tangents_[lo] + h01 * v1 + h11 * dt * tangents_[hi];
}

float AnimationCurve::EvaluateStepped(float time) const {
    if (times_.empty()) return 0.0f;
    auto it = std::upper_bound(times_.begin(), times_.end(), time);
    // Before the first key its value holds. Among keys of equal time the last one wins, because
    // upper_bound stops behind them.
    if (it == times_.begin()) return values_.front();
    return values_[static_cast<size_t>(it - times_.begin()) - 1];
}

}  // namespace engine
