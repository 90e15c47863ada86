#pragma once
#include <coroutine>
#include <functional>
#include <memory>

#include "engine/object/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {

class Behaviour;

// Book-keeping of one started routine (internal to the runtime and the waits).
struct RoutineState {
    enum class Wait { None, Seconds, Realtime, NextFrame, EndOfFrame, FixedUpdate, Until, While, Task };

    Routine::Handle root;            // the outermost coroutine frame (owned here)
    std::coroutine_handle<> current;  // the innermost frame to resume
    Ref<Behaviour> owner;
    Behaviour* ownerRaw = nullptr;
    Wait wait = Wait::None;
    double resumeAt = 0.0;
    int frameQueued = -1;  // NextFrame: the frame it was queued in
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> task;
    bool finished = false;
    bool stopped = false;

    ~RoutineState() {
        if (root) root.destroy();
    }
};

}  // namespace engine
