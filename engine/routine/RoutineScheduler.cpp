/*
 * Keeps started coroutines in a list and resumes those whose wait has ended. Add takes over the
 * frame and links its promise to the new state without running it. Resume then asks Due about each
 * live entry in the given phase and runs the innermost frame. Finished and stopped entries stay
 * listed until the end of that walk.
 */
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

bool Due(RoutineState& s, RoutineState::Wait phase) {
    using W = RoutineState::Wait;
    switch (s.wait) {
        case W::Seconds: return phase == W::Seconds && Time::time() >= s.resumeAt - 1e-6;
        case W::Realtime: return phase == W::Seconds && Time::unscaledTime() >= s.resumeAt - 1e-6;
        // A wait with frameQueued 7 holds while frameCount is 7 and is due at 8.
        case W::NextFrame: return phase == W::Seconds && s.frameQueued < Time::frameCount();
        case W::Until: return phase == W::Seconds && s.predicate();
        case W::While: return phase == W::Seconds && !s.predicate();
        case W::Task: return phase == W::Seconds && (!s.task || s.task->isDone());
        case W::EndOfFrame: return phase == W::EndOfFrame;
        case W::FixedUpdate: return phase == W::FixedUpdate;
        case W::None: return false;
    }
    return false;
}

}  // namespace

std::shared_ptr<RoutineState> RoutineScheduler::Add(Routine routine, Behaviour* owner,
                                                    std::shared_ptr<LifeToken> ownerToken) {
    auto state = std::make_shared<RoutineState>();
    state->root = routine.release();
    state->root.promise().state = state.get();
    state->current = state->root;
    state->owner = owner;
    state->ownerToken = std::move(ownerToken);
    state->scheduler = this;
    routines_.push_back(state);
    return state;
}

void RoutineScheduler::Resume(RoutineState::Wait phase) {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->finished || s->stopped) continue;
        if (!s->ownerAlive()) {
            s->stopped = true;
            continue;
        }
        if (!Due(*s, phase)) continue;
        // Cleared before resuming, because the resumed body records its next wait in these same
        // fields; clearing afterwards would wipe it.
        s->wait = RoutineState::Wait::None;
        s->predicate = nullptr;
        s->task.reset();
        // A second reference, so the state outlives the call even if the list drops its own.
        std::shared_ptr<RoutineState> keep = routines_[i];
        s->current.resume();
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::shared_ptr<RoutineState>& s) { return s->finished || s->stopped; }),
                    routines_.end());
}

size_t RoutineScheduler::liveCount() const {
    size_t n = 0;
    for (auto& s : routines_) n += (!s->finished && !s->stopped) ? 1 : 0;
    return n;
}

}  // namespace engine
