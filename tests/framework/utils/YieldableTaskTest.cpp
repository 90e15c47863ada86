/*
 * Pins down when a routine that waits on an asynchronous operation goes on, and what it gets. The
 * tests drive the runtime by hand: start a routine, run frames, finish the operation, run one more
 * frame, then look at what the routine wrote through its pointers. Completion and failure both end
 * the wait; a failure only shows once the result is read.
 */
#include "framework/utils/YieldableTask.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"

using OrvandiLib::Utils::YieldableTask;
using OrvandiLib::Utils::YieldableTaskT;

namespace {

// Has no behaviour of its own; it is there because routines are started on a component.
class Waiter : public engine::Behaviour {};

class YieldableTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::Runtime::Get().CreateEmptyScene("Test");
        waiter_ = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    }
    void TearDown() override { engine::Runtime::Get().Reset(); }
    static void Frame() { engine::Runtime::Get().RunFrame(1.0f / 60.0f); }

    // Counts the frames until the wait is over (-1 while it lasts).
    engine::Routine WaitFor(std::shared_ptr<engine::AsyncOperation> task, int* resumedAt) {
        // What gets stored is the number of the frame in which the routine went on. The caller
        // presets -1, and the int must outlive the routine because it is written through a
        // pointer.
        co_await YieldableTask(std::move(task));
        *resumedAt = engine::Time::frameCount();
    }
    Waiter* waiter_ = nullptr;
};

TEST_F(YieldableTaskTest, ResumesAtTheFirstCheckAfterTheTaskCompletes) {
    struct Case {
        const char* how;
        void (*finish)(engine::AsyncOperation&);
    };
    const Case cases[] = {
        {"completed", [](engine::AsyncOperation& t) { t.Complete(); }},
        {"failed", [](engine::AsyncOperation& t) { t.Fail("no such address"); }},
    };
    for (const Case& c : cases) {
        auto task = std::make_shared<engine::AsyncOperation>();
        int resumedAt = -1;
        // A second wait on the same operation, polled directly, shows the state of the wait
        // separately from the moment the routine resumes.
        YieldableTask wait(task);
        EXPECT_TRUE(wait.keepWaiting());
        waiter_->StartRoutine(WaitFor(task, &resumedAt));
        Frame();
        Frame();
        EXPECT_EQ(resumedAt, -1) << c.how;
        c.finish(*task);
        EXPECT_FALSE(wait.keepWaiting()) << c.how;
        // Read before the frame runs: the routine must resume within the very next frame and see
        // this same number.
        int frame = engine::Time::frameCount();
        Frame();
        EXPECT_EQ(resumedAt, frame) << c.how;
    }
}

TEST_F(YieldableTaskTest, ACompletedTaskDoesNotHoldTheRoutine) {
    auto task = std::make_shared<engine::AsyncOperation>();
    task->Complete();
    int resumedAt = -1;
    waiter_->StartRoutine(WaitFor(task, &resumedAt));
    EXPECT_EQ(resumedAt, engine::Time::frameCount());  // inside StartRoutine, before any frame
}

engine::Routine ReadResult(std::shared_ptr<engine::AsyncOperationT<int>> task, int* result, bool* after) {
    // The wait is a named object because GetResult is called on it after the co_await.
    YieldableTaskT<int> wait(task);
    co_await wait;
    *result = wait.GetResult();
    *after = true;
}

TEST_F(YieldableTaskTest, TheResultAfterTheWaitOrTheErrorOfAFailedTask) {
    auto good = std::make_shared<engine::AsyncOperationT<int>>();
    auto bad = std::make_shared<engine::AsyncOperationT<int>>();
    int goodResult = 0, badResult = 0;
    bool goodAfter = false, badAfter = false;
    waiter_->StartRoutine(ReadResult(good, &goodResult, &goodAfter));
    waiter_->StartRoutine(ReadResult(bad, &badResult, &badAfter));
    // This frame passes with both operations unfinished, so both routines are truly waiting when
    // the outcomes arrive.
    Frame();
    // The result is stored before Complete, so it is there as soon as the wait can end.
    good->result = 42;
    good->Complete();
    bad->Fail("Popups/Pause is not in the catalog");
    // Opened just before the frame that resumes both routines, so the single error counted below
    // comes from that frame.
    engine::LogCapture log;
    Frame();
    EXPECT_TRUE(goodAfter);
    EXPECT_EQ(goodResult, 42);
    // The error surfaces where the result is read: that routine stops and the error is logged.
    EXPECT_FALSE(badAfter);
    EXPECT_TRUE(log.Contains("Popups/Pause is not in the catalog"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

}  // namespace
