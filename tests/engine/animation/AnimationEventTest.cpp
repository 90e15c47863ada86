/*
 * Checks when animation events fire and how often: on loops, on clips that hold their end, across
 * a transition and when nothing answers. Each test plays a controller on an object with a Probe,
 * whose reflected methods append to a list of calls, and compares that list in order. A step
 * covers the times after its start up to and including its end, while an event at time 0 also
 * fires on entering the state.
 */
#include "AnimationFixture.h"

namespace animtest {

class AnimationEventTest : public AnimationTest {};

TEST_F(AnimationEventTest, LoopingEventsFireOncePerPassEvenWhenAStepSpansSeveral) {
    auto controller = Controller(R"({"states": [{"name": "Spin", "clip": {"length": 1, "loop": true, "events": [
        {"time": 0.75, "function": "Scale", "float": 2.5},
        {"time": 0, "function": "Say", "string": "start"},
        {"time": 0.5, "function": "Count", "int": 7}]}}]})");
    Animator* a = Animated("Spinner", controller);
    auto& calls = ProbeOf(a)->calls;
    // Built with std::to_string, as Probe::Scale does, so that both sides format the float alike.
    const std::string start = "Say start", seven = "Count 7", scale = "Scale " + std::to_string(2.5f);

    Frames(1, 0.25f);  // the event at the very start fires on entering
    EXPECT_EQ(calls, std::vector<std::string>{start});
    Frames(3, 0.25f);  // up to exactly 1.0: the second pass begins
    EXPECT_EQ(calls, (std::vector<std::string>{start, seven, scale, start}));

    calls.clear();
    // The step runs from 1.0 to 3.0. The start event at 1.0 has already fired, so the first call
    // is the one at 1.5, and the last is the start of the pass beginning at 3.0.
    Frames(1, 2.0f);  // two whole passes in one step: every event twice, in time order
    EXPECT_EQ(calls, (std::vector<std::string>{seven, scale, start, seven, scale, start}));
}

TEST_F(AnimationEventTest, EventsOfAClipThatHoldsFireOnceUntilItIsPlayedAgain) {
    auto controller = Controller(R"({"states": [
        {"name": "Out", "clip": {"length": 1, "events": [{"time": 1, "function": "Ping"},
                                                         {"time": 0, "function": "Say", "string": "begin"}]}},
        {"name": "Other"}]})");
    Animator* a = Animated("Cover", controller);
    // Three seconds on a one-second clip: the last two are spent holding the end, where Ping must
    // not repeat.
    Frames(12, 0.25f);
    EXPECT_EQ(ProbeOf(a)->calls, (std::vector<std::string>{"Say begin", "Ping"}));
    a->Play("Out", 0, 0.0f);
    Frames(4, 0.25f);
    EXPECT_EQ(ProbeOf(a)->calls, (std::vector<std::string>{"Say begin", "Ping", "Say begin", "Ping"}));
}

TEST_F(AnimationEventTest, AStepAcrossAnExitTimeFiresTheEventsOfBothStates) {
    auto controller = Controller(R"({"states": [
        {"name": "A", "clip": {"length": 1, "events": [{"time": 1, "function": "Ping"}]}},
        {"name": "B", "clip": {"length": 1, "loop": true, "events": [{"time": 0.1, "function": "Count", "int": 1},
                                                                   {"time": 0.5, "function": "Count", "int": 2}]}}],
      "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})");
    Animator* a = Animated("Chain", controller);
    // A uses 1.0 of the 1.25 s and the remaining 0.25 s goes to B. That passes its event at 0.1
    // but not the one at 0.5.
    Frames(1, 1.25f);
    EXPECT_EQ(ProbeOf(a)->calls, (std::vector<std::string>{"Ping", "Count 1"}));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(AnimationEventTest, AnEventNoComponentAnswersIsReportedOnceAndTheOthersFire) {
    auto controller = Controller(R"({"states": [{"name": "Idle", "clip": {"length": 1, "loop": true, "events": [
        {"time": 0.25, "function": "Nope"}, {"time": 0.5, "function": "Ping"}]}}]})");
    LogCapture log;
    Animator* a = Animated("Widget", controller);
    // In 2.5 s Ping is passed at 0.5, 1.5 and 2.5. Nope is passed three times as well, at 0.25,
    // 1.25 and 2.25, yet is logged once.
    Frames(20, 0.125f);
    EXPECT_EQ(ProbeOf(a)->calls, (std::vector<std::string>{"Ping", "Ping", "Ping"}));
    // A clip written inside a controller is named after the controller and its state, here "test /
    // Idle".
    EXPECT_EQ(Occurrences(log, "Animation event \"Nope\" of clip \"test / Idle\" on \"Widget\": no component has a "
                               "method \"Nope\""),
              1);
}

}  // namespace animtest
