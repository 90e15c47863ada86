#include "engine/core/AsyncOperation.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (done_) {
        callback(*this);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    progress_ = 1.0f;
    // Keep this alive while callbacks run, since a callback may drop the last owner.
    auto keep = shared_from_this();
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& cb : callbacks) cb(*this);
}

void AsyncOperation::Fail(std::string error) {
    failed_ = true;
    error_ = std::move(error);
    Complete();
}

}  // namespace engine
