#pragma once
#include <coroutine>
#include <functional>
#include <memory>

#include "engine/core/LifeToken.h"
#include "engine/routine/Routine.h"

namespace engine {

class Behaviour;
class RoutineScheduler;

// Book-keeping of one started routine (internal to the scheduler and the waits).
struct RoutineState {
    enum class Wait { None, Seconds, Realtime, NextFrame, EndOfFrame, FixedUpdate, Until, While, Task };

    Routine::Handle root;            // the outermost coroutine frame (owned here)
    std::coroutine_handle<> current;  // the innermost frame to resume
    Behaviour* owner = nullptr;
    std::shared_ptr<LifeToken> ownerToken;  // reads null once the owner is destroyed
    const RoutineScheduler* scheduler = nullptr;
    Wait wait = Wait::None;
    double resumeAt = 0.0;
    int frameQueued = -1;  // NextFrame: the frame it was queued in
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> task;
    bool finished = false;
    bool stopped = false;

    bool ownerAlive() const { return ownerToken && ownerToken->object; }

    ~RoutineState() {
        if (root) root.destroy();
    }
};

}  // namespace engine
