/*
 * Lets nested coroutines run as one routine, with caller and child sharing one RoutineState.
 * Awaiting a Routine enters the child at once, and the child's end goes straight back to its
 * caller. The other awaiters write into that state the handle to resume and the condition waited
 * for, then leave the rest to the scheduler.
 */
#include "engine/routine/Routine.h"

#include <exception>
#include <string>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/RoutineState.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation && p.state && !p.state->stopped) {
        // The caller becomes current again before control passes to it, so the state no longer
        // names the ended child.
        p.state->current = p.continuation;
        return p.continuation;
    }
    // Reached by the outermost routine, and by a child that threw: stopped bars the way back to
    // its caller.
    if (p.state) p.state->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine stopped on an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine stopped on an exception");
    }
    // The whole chain shares this state, so an exception in a child also ends its callers; it is
    // logged, not passed up to them.
    if (state) state->stopped = true;
}

// The child gets the state before its body runs, because its own waits record themselves there.
std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
    RoutineState* state = caller.promise().state;
    handle_.promise().state = state;
    handle_.promise().continuation = caller;
    if (state) state->current = handle_;
    return handle_;
}

RoutineHandle::operator bool() const { return running(); }
bool RoutineHandle::running() const { return state && !state->finished && !state->stopped; }

// Waits: each one records what it waits for; the scheduler resumes the routine when that is over.

namespace {
RoutineState* StateOf(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    s->current = h;
    return s;
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::Seconds;
    s->resumeAt = static_cast<double>(Time::time()) + seconds;
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::Realtime;
    s->resumeAt = static_cast<double>(Time::unscaledTime()) + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::NextFrame;
    // Outside a frame the counter already names the frame to come, which is "next" for this wait.
    const bool inFrame = s->scheduler && s->scheduler->inFrame();
    // With the counter at 10, a wait begun inside the frame stores 10 and one begun outside stores
    // 9, so frame 10 already counts as later.
    s->frameQueued = inFrame ? Time::frameCount() : Time::frameCount() - 1;
}
void EndOfFrame::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::EndOfFrame;
    s->frameQueued = Time::frameCount();
}
void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
    StateOf(h)->wait = RoutineState::Wait::FixedUpdate;
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::Until;
    s->predicate = predicate;
}
void WaitWhile::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::While;
    s->predicate = predicate;
}
// A null or finished task never suspends, so the routine carries on at once.
bool WaitForTask::await_ready() const { return !task || task->isDone(); }
void WaitForTask::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::Task;
    s->task = task;
}

}  // namespace engine
