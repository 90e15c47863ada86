#pragma once

namespace engine {

// Frames with the application not playing, as a designer's editor runs them: while a Scope is alive,
// Application::isPlaying() is false and the runtime wakes only behaviours whose runsInEditMode() says yes
// (their Awake, OnEnable, Start and loops run; every other behaviour stays asleep, so no game rules, physics
// bodies, audio or renderers come alive). Components that lay content out at edit time check
// isPlaying() in their Update. Objects woken before the scope keep running; start the scope before loading.
class EditMode {
public:
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool wasPlaying_;
    };

    // The one entry point: runs count frames of dt seconds inside an edit-time scope.
    static void RunFrames(int count, float dt = 1.0f / 60.0f);
};

}  // namespace engine
