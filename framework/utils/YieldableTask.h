#pragma once
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/routine/Routine.h"
#include "engine/core/AsyncOperation.h"

namespace OrvandiLib::Utils {

// A wait for an engine task inside a frame routine: `co_await YieldableTask(op);`. The routine goes on at
// the first check after the task completes (failed and cancelled tasks count as complete); a task that is
// complete already does not hold the routine at all.
class YieldableTask {
public:
    explicit YieldableTask(std::shared_ptr<engine::AsyncOperation> task) : task(std::move(task)) {}

    bool keepWaiting() const { return task && !task->isDone(); }

    bool await_ready() const { return !keepWaiting(); }
    void await_suspend(engine::Routine::Handle h) const {
        engine::WaitUntil{[t = task] { return t->isDone(); }}.await_suspend(h);
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<engine::AsyncOperation> task;
};

// The same for a task with a result, read with GetResult once the wait is over.
template <class T>
class YieldableTaskT {
public:
    explicit YieldableTaskT(std::shared_ptr<engine::AsyncOperationT<T>> task) : task(std::move(task)) {}

    bool keepWaiting() const { return task && !task->isDone(); }

    // A failed task's error surfaces here: the routine that asked stops, and the runtime logs the error.
    T GetResult() const {
        if (!task) throw std::runtime_error("YieldableTask has no task");
        if (task->failed()) throw std::runtime_error(task->error());
        return task->result;
    }

    bool await_ready() const { return !keepWaiting(); }
    void await_suspend(engine::Routine::Handle h) const {
        engine::WaitUntil{[t = task] { return t->isDone(); }}.await_suspend(h);
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<engine::AsyncOperationT<T>> task;
};

}  // namespace OrvandiLib::Utils
