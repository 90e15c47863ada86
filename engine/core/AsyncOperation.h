#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An engine task that completes on a later frame: a background scene load, an asset load, an asynchronous
// instantiation. Routines wait for it with `co_await WaitForTask{op}`; others add a completion callback.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    float progress() const { return progress_; }

    // Scene loads only: the loaded scene waits at progress 0.9 until this is set.
    bool allowSceneActivation = true;

    // Called once when the task completes (at once when it already has).
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // Driven by whoever runs the task.
    void SetProgress(float progress) { progress_ = progress; }
    void Complete();
    void Fail(std::string error);

private:
    bool done_ = false;
    bool failed_ = false;
    float progress_ = 0.0f;
    std::string error_;
    std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

template <class T>
class AsyncOperationT : public AsyncOperation {
public:
    T result{};
};

}  // namespace engine
