#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Behaviour;
class AsyncOperation;
struct RoutineState;

// A frame routine: a C++20 coroutine that runs across frames. Start one with Behaviour::StartRoutine; it runs
// at once up to its first wait, then the runtime resumes it when the wait is over.
//
//   Routine Blink() {
//       while (true) {
//           sprite->SetEnabled(!sprite->enabled());
//           co_await WaitForSeconds{0.5f};
//       }
//   }
//
// A routine dies with its behaviour's object and stops when that object is deactivated.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;          // the top-level routine this frame belongs to
        std::coroutine_handle<> continuation;   // the routine awaiting this one, if nested
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine from another runs it to its end inside the caller.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept;
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine, for StopRoutine. Null when the routine finished during StartRoutine.
struct RoutineHandle {
    std::shared_ptr<RoutineState> state;
    explicit operator bool() const;
    bool running() const;
};

// Waits -------------------------------------------------------------------------------------------------

// Game time: stands still at time scale 0.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes after this frame has been rendered.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes after the next physics step.
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits that hold something with a destructor have real constructors: g++ 12 destroys an aggregate-initialised
// temporary of a co_await expression twice.

// Checked once a frame after Update; resumes the first frame the predicate holds.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits for an engine task (scene load, asset load, instantiation) to complete.
struct WaitForTask {
    explicit WaitForTask(std::shared_ptr<AsyncOperation> t) : task(std::move(t)) {}
    std::shared_ptr<AsyncOperation> task;
    bool await_ready() const;
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
