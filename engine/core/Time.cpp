/*
 * Keeps the game's clocks, moved forward by Time::Driver. A frame runs BeginFrame, then any fixed
 * steps, each closed by EndFixedStep, then EndFrame. During a fixed step, deltaTime and time
 * answer from the fixed clock.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {
namespace {
// The running totals are doubles, so small steps still count after a long run.
struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    int frameCount = 0;
    bool inFixed = false;
};
TimeState& S() {
    static TimeState state;
    return state;
}
}  // namespace

float Time::deltaTime() { return S().inFixed ? S().fixedDeltaTime : S().deltaTime; }
float Time::unscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(S().inFixed ? S().fixedTime : S().time); }
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }
float Time::fixedDeltaTime() { return S().fixedDeltaTime; }
float Time::fixedTime() { return static_cast<float>(S().fixedTime); }
// The sum of the frame steps, not a system clock, so it stands still within a frame.
float Time::realtimeSinceStartup() { return static_cast<float>(S().unscaledTime); }
int Time::frameCount() { return S().frameCount; }
float Time::timeScale() { return S().timeScale; }
// Zero freezes scaled time while unscaled time runs on.
void Time::SetTimeScale(float scale) { S().timeScale = std::max(0.0f, scale); }
// The floor keeps each fixed step moving the clock.
void Time::SetFixedDeltaTime(float step) { S().fixedDeltaTime = std::max(0.0001f, step); }
bool Time::inFixedTimeStep() { return S().inFixed; }

void Time::Driver::Reset() { S() = TimeState{}; }

void Time::Driver::BeginFrame(float unscaledStep) {
    TimeState& s = S();
    s.unscaledDeltaTime = unscaledStep;
    // With a step of 0.016 and a scale of 0.5, deltaTime is 0.008. A scale set later in the frame
    // counts from the next one.
    s.deltaTime = unscaledStep * s.timeScale;
    s.unscaledTime += unscaledStep;
    s.time += s.deltaTime;
}

void Time::Driver::BeginFixedStep() {
    S().inFixed = true;
    S().fixedTime += S().fixedDeltaTime;
}

void Time::Driver::EndFixedStep() { S().inFixed = false; }

void Time::Driver::EndFrame() { ++S().frameCount; }

}  // namespace engine
