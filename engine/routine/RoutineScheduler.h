#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/LifeToken.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineState.h"

namespace engine {

class Behaviour;

// Holds the started routines and resumes each one in the frame phase its wait names: Seconds stands for the
// phase after Update (game and real time, next frame, predicates, tasks), EndOfFrame for after rendering,
// FixedUpdate for after each physics step. A routine whose owner has been destroyed is stopped unresumed.
class RoutineScheduler {
public:
    // Takes the routine in, not yet run: the owner lists it first, so that stopping all of its routines during
    // the first run reaches it too.
    std::shared_ptr<RoutineState> Add(Routine routine, Behaviour* owner, std::shared_ptr<LifeToken> ownerToken);
    // Runs a routine just added up to its first wait.
    static void RunToFirstWait(RoutineState& state) { state.current.resume(); }

    // Resumes every routine whose wait is over in this phase, then drops the finished and stopped ones.
    // Routines added during the walk wait for the next one.
    void Resume(RoutineState::Wait phase);

    size_t liveCount() const;
    void Clear() { routines_.clear(); }

    // Inside a frame, a NextFrame wait means the frame after this one; outside, the frame about to run.
    void SetInFrame(bool inFrame) { inFrame_ = inFrame; }
    bool inFrame() const { return inFrame_; }

private:
    std::vector<std::shared_ptr<RoutineState>> routines_;
    bool inFrame_ = false;
};

}  // namespace engine
