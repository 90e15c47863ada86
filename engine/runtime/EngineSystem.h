#pragma once

namespace engine {

// A subsystem that plugs into the frame: physics steps in FixedStep, rendering draws in Render. Systems are
// owned elsewhere (usually function-local statics) and register with Runtime::AddSystem.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // After FixedUpdate of every behaviour: one physics step and the buffered contact calls.
    virtual void FixedStep(float /*dt*/) {}
    // After LateUpdate: cameras, then canvases.
    virtual void Render() {}
    // After destruction and scene loads, the last thing of a frame.
    virtual void EndFrame() {}
    // Everything is being torn down (between tests, at exit).
    virtual void OnReset() {}
    // Lower runs first.
    virtual int order() const { return 0; }
};

}  // namespace engine
