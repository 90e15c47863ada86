#pragma once

namespace engine {

// Frame time, as the game sees it. Scaled values stand still at time scale 0; unscaled ones keep going.
// Inside FixedUpdate, deltaTime reads fixedDeltaTime and time reads the fixed clock.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedDeltaTime();
    static float fixedTime();
    static float realtimeSinceStartup();
    static int frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float step);
    static bool inFixedTimeStep();

    // Driven by the main loop only.
    struct Driver {
        static void Reset();
        static void BeginFrame(float unscaledStep);
        static void BeginFixedStep();
        static void EndFixedStep();
        static void EndFrame();
    };
};

}  // namespace engine
