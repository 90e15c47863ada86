/*
 * Checks when routines started on a Behaviour run, wait and end. Each small coroutine awaits one
 * kind of wait and marks a StepLog or counts ticks; a test starts it on the fixture's host,
 * advances whole frames and compares what was logged. StartRoutine itself runs a routine up to its
 * first wait, so the counts include one step taken before a frame has passed. Logs, flags and
 * counters are handed over by reference and belong to the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "engine/core/AsyncOperation.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Host : public Behaviour {};

// The two vectors grow together, so frames[i] is the frame in which steps[i] was logged.
struct StepLog {
    std::vector<std::string> steps;
    std::vector<int> frames;
    void Mark(const std::string& s) {
        steps.push_back(s);
        frames.push_back(Time::frameCount());
    }
};

// A coroutine stores a reference parameter as a reference, so the log must outlive the last
// resumption.
Routine Seconds(StepLog& log, float s) {
    log.Mark("begin");
    co_await WaitForSeconds{s};
    log.Mark("after");
}

Routine Realtime(StepLog& log, float s) {
    co_await WaitForSecondsRealtime{s};
    log.Mark("after");
}

Routine ThreeFrames(StepLog& log) {
    log.Mark("0");
    co_await NextFrame{};
    log.Mark("1");
    co_await NextFrame{};
    log.Mark("2");
}

Routine EndFrame(StepLog& log) {
    co_await EndOfFrame{};
    log.Mark("end");
}

// The flag comes by reference, so the condition sees a change the test makes after the routine has
// started.
Routine Until(StepLog& log, const bool& flag) {
    co_await WaitUntil{[&flag] { return flag; }};
    log.Mark("until");
}

// The pointer is taken by value, so the suspended routine shares ownership of the operation.
Routine Task(StepLog& log, std::shared_ptr<AsyncOperation> op) {
    co_await WaitForTask{op};
    log.Mark("task");
}

Routine Inner(StepLog& log) {
    log.Mark("inner-begin");
    co_await NextFrame{};
    log.Mark("inner-end");
}

Routine Outer(StepLog& log) {
    co_await Inner(log);
    log.Mark("outer-after");
}

// Has no end of its own, so a count that stops rising shows that the routine was stopped from
// outside. It ticks once at the start and once per frame after that.
Routine Forever(int& ticks) {
    while (true) {
        ++ticks;
        co_await NextFrame{};
    }
}

class RoutineTest : public EngineTest {
protected:
    Host* host = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
};

// The half second ends on the 30th frame that counts: 29 run first, the 120 at time scale zero add
// nothing, and one more completes the wait.
TEST_F(RoutineTest, WaitForSecondsUsesGameTimeAndStandsStillAtTimeScaleZero) {
    StepLog log;
    host->StartRoutine(Seconds(log, 0.5f));
    EXPECT_EQ(log.steps, std::vector<std::string>{"begin"}) << "runs to its first wait at once";
    EngineTest::Frames(29);
    EXPECT_EQ(log.steps.size(), 1u);
    Time::SetTimeScale(0.0f);
    EngineTest::Frames(120);
    EXPECT_EQ(log.steps.size(), 1u) << "game time stands still";
    Time::SetTimeScale(1.0f);
    EngineTest::Frames(1);
    EXPECT_EQ(log.steps.size(), 2u);
}

TEST_F(RoutineTest, RealtimeWaitGoesOnAtTimeScaleZero) {
    StepLog log;
    Time::SetTimeScale(0.0f);
    host->StartRoutine(Realtime(log, 0.5f));
    EngineTest::Frames(29);
    EXPECT_TRUE(log.steps.empty());
    // Two frames rather than one, so the wait may end on the 30th or the 31st and rounding does
    // not decide the result.
    EngineTest::Frames(2);
    EXPECT_EQ(log.steps.size(), 1u);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    StepLog log;
    // Step "0" is logged inside this call, so the first frame brings "1" and not "0".
    host->StartRoutine(ThreeFrames(log));
    EngineTest::Frames(1);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"0", "1"}));
    EngineTest::Frames(1);
    ASSERT_EQ(log.steps, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(log.frames[2], log.frames[1] + 1);
}

// All three routines wait at the same time, but one more condition is met before each frame. The
// single entry added per frame thus shows which wait ended and that the others still held.
TEST_F(RoutineTest, EndOfFrameUntilAndTaskWaits) {
    StepLog log;
    bool flag = false;
    auto op = std::make_shared<AsyncOperation>();
    host->StartRoutine(EndFrame(log));
    host->StartRoutine(Until(log, flag));
    host->StartRoutine(Task(log, op));
    EngineTest::Frames(1);
    EXPECT_EQ(log.steps, std::vector<std::string>{"end"});
    flag = true;
    EngineTest::Frames(1);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"end", "until"}));
    op->Complete();
    EngineTest::Frames(1);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"end", "until", "task"}));
}

// Inner's first part runs within StartRoutine, and Outer goes on in the very frame in which Inner
// ends; awaiting a routine costs no extra frame.
TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd) {
    StepLog log;
    host->StartRoutine(Outer(log));
    EXPECT_EQ(log.steps, std::vector<std::string>{"inner-begin"});
    EngineTest::Frames(1);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"inner-begin", "inner-end", "outer-after"}));
}

// By the time of the stop there are 3 ticks: one at the start and one for each of two frames.
// Three more frames follow, in which a routine still alive would reach 6.
TEST_F(RoutineTest, DestructionDeactivationAndStopEndRoutines) {
    struct Case {
        const char* name;
        std::function<void(Host*, const RoutineHandle&)> stop;
        int ticksAfter;  // destruction waits for the end of the next frame, so that frame still ticks
    };
    const Case cases[] = {
        {"destroy", [](Host* h, const RoutineHandle&) { Destroy(h->gameObject()); }, 4},
        {"deactivate", [](Host* h, const RoutineHandle&) { h->gameObject()->SetActive(false); }, 3},
        {"StopRoutine", [](Host* h, const RoutineHandle& r) { h->StopRoutine(r); }, 3},
        {"StopAllRoutines", [](Host* h, const RoutineHandle&) { h->StopAllRoutines(); }, 3},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty runtime. The reset also takes the fixture's host, so the
        // loop works on its own h.
        Runtime::Get().Reset();
        Host* h = GameObject::Create("H")->AddComponent<Host>();
        int ticks = 0;
        RoutineHandle handle = h->StartRoutine(Forever(ticks));
        EngineTest::Frames(2);
        EXPECT_EQ(ticks, 3) << c.name;
        c.stop(h, handle);
        EngineTest::Frames(3);
        EXPECT_EQ(ticks, c.ticksAfter) << c.name;
        EXPECT_FALSE(handle.running()) << c.name;
        if (std::string(c.name) == "deactivate") {
            h->gameObject()->SetActive(true);
            EngineTest::Frames(2);
            EXPECT_EQ(ticks, 3) << "a stopped routine does not come back with its object";
        }
    }
}

// Not even the part before the first wait runs: on an active object ticks would already be 1 here.
TEST_F(RoutineTest, StartingOnAnInactiveObjectDoesNothing) {
    host->gameObject()->SetActive(false);
    int ticks = 0;
    RoutineHandle handle = host->StartRoutine(Forever(ticks));
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(ticks, 0);
}

}  // namespace
