/*
 * Steps animators through a known number of equal frames and checks which state is playing, its
 * normalised time, the value its clip wrote to the probe, and what behaviours and clip events
 * recorded. Each test builds a controller from JSON text, puts it on a new object with Animated
 * and moves time on with Frames, so an expected value follows from counting frames. The steps are
 * 1/8 s or 1/4 s, which a float holds exactly, so thresholds such as 0.5 are met on a frame
 * boundary and not one frame late. State behaviours write to one shared Recorder::Log, so its
 * order shows which callback came first.
 */
#include "AnimationFixture.h"
#include "engine/animation/AnimationSystem.h"

namespace animtest {
namespace {

// amount goes 0 -> 10 over one second.
const char* kRampClip = R"({"length": 1, "curves": [{"property": "Probe.amount", "keys": [[0, 0], [1, 10]]}]})";

// Swaps the closing brace for a "loop" member and a new brace: with loop true, kRampClip ends in
// ..., "loop": true}. The body must therefore end exactly in its brace, with no space after it,
// and hold at least one member for the comma to follow.
std::string Clip(const char* body, bool loop) {
    std::string s = body;
    return s.substr(0, s.size() - 1) + ", \"loop\": " + (loop ? "true" : "false") + "}";
}

}  // namespace

// Adds nothing to the shared fixture; the name gives these tests their own suite.
class AnimatorTest : public AnimationTest {};

TEST_F(AnimatorTest, StatesPlayLoopAndHoldAtTheirSpeed) {
    // The four states share one ramp, so differences in the results come from looping and speed
    // alone. "Forced" sets loop on the state over a clip that says false.
    auto controller = Controller(R"({"states": [
        {"name": "Loop", "clip": )" + Clip(kRampClip, true) + R"(},
        {"name": "Once", "clip": )" + Clip(kRampClip, false) + R"(},
        {"name": "Forced", "loop": true, "clip": )" + Clip(kRampClip, false) + R"(},
        {"name": "Fast", "speed": 2, "clip": )" + Clip(kRampClip, true) + R"(}]})");
    struct Case {
        const char* state;
        // Multiplies the state's own speed.
        float animatorSpeed;
        int frames;  // of 1/8 s
        float amount;
        // Not wrapped at 1: 1.25 means one whole pass and a quarter of the next.
        float normalizedTime;
    };
    // Ten frames are 1.25 s: "Loop" wraps to 0.25 and reads 2.5, "Once" holds the last key's 10
    // while its time still counts to 1.25. "Forced" after 12 frames is at 1.5 and reads 5, so the
    // state's loop wins over the clip's. "Fast" covers 5 * 0.125 * 2 = 1.25. A negative animator
    // speed stands still at 0 and does not run backwards.
    const Case cases[] = {
        {"Loop", 1, 2, 2.5f, 0.25f},   {"Loop", 1, 10, 2.5f, 1.25f},   {"Once", 1, 10, 10.0f, 1.25f},
        {"Forced", 1, 12, 5.0f, 1.5f}, {"Fast", 1, 3, 7.5f, 0.75f},    {"Fast", 1, 5, 2.5f, 1.25f},
        {"Loop", 0.5f, 4, 2.5f, 0.25f}, {"Loop", -1, 4, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " x" + std::to_string(c.animatorSpeed) + " " + std::to_string(c.frames));
        Animator* a = Animated("Thing", controller);
        a->speed = c.animatorSpeed;
        // Starts the row's state before the first frame, so all the frames counted go to it and
        // none to the controller's first state.
        a->Play(c.state, 0, 0.0f);
        Frames(c.frames, 0.125f);
        AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName(c.state));
        // The length is the clip's own second even for "Fast": the state's speed of 2 is not
        // divided out.
        EXPECT_FLOAT_EQ(info.length, 1.0f);
        EXPECT_NEAR(info.normalizedTime, c.normalizedTime, 1e-5);
        EXPECT_NEAR(ProbeOf(a)->amount, c.amount, 1e-4);
        // The next row makes another "Thing"; destroying this one at once keeps later Frames calls
        // from stepping it too.
        Runtime::Get().DestroyImmediate(a->gameObject());
    }
}

TEST_F(AnimatorTest, TriggersTakeTransitionsAndAreConsumedByThem) {
    // A parameter may be a bare name or an object with a type. "Bump" is listed first but "Idle"
    // is the default, so the first check also proves that defaultState beats list order. The clips
    // hold constant values, 5 and 0, so the probe tells which state wrote last.
    auto controller = Controller(R"({"parameters": ["Bump", {"name": "Unused", "type": "Trigger"}],
        "defaultState": "Idle",
        "states": [{"name": "Bump", "clip": {"length": 0.5,
                                             "curves": [{"property": "Probe.amount", "keys": [[0, 5], [0.5, 5]]}]}},
                   {"name": "Idle", "clip": {"length": 1, "loop": true,
                                             "curves": [{"property": "Probe.amount", "keys": [[0, 0]]}]}}],
        "transitions": [{"from": "*", "to": "Bump", "trigger": "Bump"},
                        {"from": "Bump", "to": "Idle", "hasExitTime": true, "exitTime": 1}]})");
    Animator* a = Animated("Bumper", controller);
    Frames(2, 0.125f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    a->SetTrigger("Bump");
    a->SetTrigger("Unused");
    EXPECT_TRUE(a->GetTrigger("Bump"));
    // The trigger is looked at during the frame, not in SetTrigger: the frame leaves "Idle", and
    // its 0.125 s in a 0.5 s clip gives 0.25.
    Frames(1, 0.125f);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Bump"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);  // the new state got this frame's time
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 5.0f);
    EXPECT_FALSE(a->GetTrigger("Bump"));
    EXPECT_TRUE(a->GetTrigger("Unused"));  // no transition wants it: it waits

    // From any state includes the state itself: bumping again starts the bump over.
    Frames(1, 0.125f);
    // "Bump" stands at 0.5 here. Carrying on would give 0.75 after the next frame; 0.25 shows that
    // it restarted.
    a->SetTrigger("Bump");
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);

    // From 0.25, three frames of 0.25 each reach exit time 1 exactly. No time is left over for
    // "Idle", so it stands at 0, yet its curve has already replaced the 5 in the same frame.
    Frames(3, 0.125f);
    info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 0.0f);

    a->ResetTrigger("Unused");
    EXPECT_FALSE(a->GetTrigger("Unused"));
    LogCapture log;
    // Setting an unknown trigger is harmless, and is reported once for the name, not once a call.
    for (int i = 0; i < 3; ++i) a->SetTrigger("Nope");
    EXPECT_EQ(Occurrences(log, "Animator on \"Bumper\": the controller \"test\" has no trigger \"Nope\""), 1);
}

TEST_F(AnimatorTest, ExitTimeTransitionsWaitForTheirTimeAndTrigger) {
    // None of these transitions says hasExitTime: giving an exitTime is enough to make them wait.
    // Exit times count in passes of the clip, so 2 means after two whole loops.
    auto controller = Controller(R"({"parameters": ["Go"], "states": [
        {"name": "Half", "clip": )" + Clip(kRampClip, false) + R"(},
        {"name": "Twice", "clip": )" + Clip(kRampClip, true) + R"(},
        {"name": "EveryPass", "clip": )" + Clip(kRampClip, true) + R"(},
        {"name": "Late", "clip": )" + Clip(kRampClip, false) + R"(},
        {"name": "B", "clip": )" + Clip(kRampClip, true) + R"(}],
      "transitions": [{"from": "Half", "to": "B", "exitTime": 0.5},
                      {"from": "Twice", "to": "B", "exitTime": 2},
                      {"from": "EveryPass", "to": "B", "exitTime": 0.75, "trigger": "Go"},
                      {"from": "Late", "to": "B", "exitTime": 0.5, "trigger": "Go"}]})");
    struct Case {
        const char* state;
        int triggerAfterFrame;  // -1: never
        // Frames stepped until the current state is B, counting the one that entered it.
        int framesToB;
        float bTime;  // B's normalised time after the frame it was entered in
    };
    // "Half" needs 0.5 / 0.125 = 4 frames and "Twice" 2 / 0.125 = 16. For "EveryPass" the trigger
    // is set at 0.875, so the next chance is 1.75, which is frame 14. "Late" is also at 0.875, but
    // has no later pass to wait for and leaves in frame 8.
    const Case cases[] = {
        {"Half", -1, 4, 0.0f},
        {"Twice", -1, 16, 0.0f},
        // Looping with an exit time below 1: the trigger came after this pass's 0.75, so the next pass's.
        {"EveryPass", 7, 14, 0.0f},
        // Not looping: past the exit time, the trigger is enough; the rest of the frame goes to B.
        {"Late", 7, 8, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Animator* a = Animated("Thing", controller);
        a->Play(c.state, 0, 0.0f);
        int frames = 0;
        // The limit of 40 ends the loop if a transition is never taken; the frame count then fails
        // the check below. The longest row needs 16.
        while (frames < 40 && !a->GetCurrentAnimatorStateInfo(0).IsName("B")) {
            // Set before the frame is stepped: with 7, seven frames have been played and the
            // eighth is the first to see the trigger.
            if (frames == c.triggerAfterFrame) a->SetTrigger("Go");
            Frames(1, 0.125f);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToB);
        EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, c.bTime, 1e-6);
        Runtime::Get().DestroyImmediate(a->gameObject());
    }
}

TEST_F(AnimatorTest, CrossFadeBlendsBothStatesUntilItsDurationEnds) {
    // A holds 0 and B holds 10, so during the fade the probe reads ten times B's weight.
    auto controller = Controller(R"({"states": [
        {"name": "A", "clip": {"length": 1, "loop": true, "curves": [{"property": "Probe.amount", "keys": [[0, 0]]}]},
         "behaviours": [{"type": "Recorder", "tag": "a"}]},
        {"name": "B", "clip": {"length": 1, "loop": true, "curves": [{"property": "Probe.amount", "keys": [[0, 10]]}]},
         "behaviours": [{"type": "Recorder", "tag": "b"}]}],
      "transitions": [{"from": "A", "to": "B", "trigger": "Go", "duration": 0.5}]})");
    Animator* a = Animated("Fader", controller);
    Frames(1, 0.125f);
    a->SetTrigger("Go");
    // The fade lasts 0.5 / 0.125 = 4 frames, and the frame that takes the trigger already counts
    // as the first: weights 0.25, 0.5 and 0.75, with the fourth frame ending it.
    const float expected[] = {2.5f, 5.0f, 7.5f};
    for (float amount : expected) {
        Frames(1, 0.125f);
        EXPECT_TRUE(a->IsInTransition(0));
        // Until the fade ends A stays the current state and B is only the next one, so code asking
        // for the current state still sees A.
        EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
        EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
        EXPECT_FLOAT_EQ(ProbeOf(a)->amount, amount);
    }
    // B was entered when the fade began; A is left only when it ends.
    EXPECT_EQ(Recorder::Log(), (std::vector<std::string>{"enter a A 0 #1", "enter b B 0 #1"}));
    Frames(1, 0.125f);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    // B has been playing since the fade began, so it takes over at 4 * 0.125 = 0.5 and not at 0.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 10.0f);
    EXPECT_EQ(Recorder::Log().back(), "exit a A");
}

TEST_F(AnimatorTest, PlayKeepsARunningStateUnlessGivenATime) {
    auto controller = Controller(R"({"states": [
        {"name": "A", "clip": )" + Clip(kRampClip, true) + R"(, "behaviours": [{"type": "Recorder", "tag": "a"}]},
        {"name": "B", "clip": )" + Clip(kRampClip, true) + R"(, "behaviours": [{"type": "Recorder", "tag": "b"}]}]})");
    Animator* a = Animated("Player", controller);
    Frames(3, 0.125f);
    // Without a time, playing the state already running changes nothing: it stays at 3 * 0.125 =
    // 0.375.
    a->Play("A");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.375f);
    // With a time the state jumps there at once, before a frame is stepped.
    a->Play("A", 0, 0.5f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_EQ(Recorder::Log().back(), "exit a A");  // played again from a given time: a new pass
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.625f);
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 6.25f);

    // Drops what the first half recorded, so the lists below can be compared whole.
    Recorder::Log().clear();
    // Play switches the state and tells the old one's behaviours at once, but the new state's
    // behaviours hear of their entry only in the next frame. Hence the log holds just the exit
    // here.
    a->Play("B");
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    EXPECT_EQ(Recorder::Log(), (std::vector<std::string>{"exit a A"}));
    Frames(1, 0.125f);
    EXPECT_EQ(Recorder::Log(), (std::vector<std::string>{"exit a A", "enter b B 0 #1"}));

    LogCapture log;
    // Neither an unknown state nor an unknown layer disturbs what is playing; the repeated name is
    // reported once.
    a->Play("Missing");
    a->Play("Missing");
    a->Play("B", 3);
    EXPECT_EQ(Occurrences(log, "Animator on \"Player\": no state \"Missing\" in layer 0"), 1);
    EXPECT_EQ(Occurrences(log, "no layer 3"), 1);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
}

TEST_F(AnimatorTest, EachAnimatorHasItsOwnStateBehaviours) {
    // "B" has a clip with a length and no curves, which is enough to time its exit.
    auto controller = Controller(R"({"states": [
        {"name": "A", "clip": )" + Clip(kRampClip, true) + R"(, "behaviours": [{"type": "Recorder", "tag": "a"}]},
        {"name": "B", "clip": {"length": 0.25}, "behaviours": [{"type": "Recorder", "tag": "b"}]}],
      "transitions": [{"from": "A", "to": "B", "trigger": "Go"}, {"from": "B", "to": "A", "exitTime": 1}]})");
    Animator* first = Animated("First", controller);
    Animated("Second", controller);
    Frames(1, 0.125f);
    // Both entries say #1: were the behaviour shared through the controller, the second would say
    // #2.
    EXPECT_EQ(Recorder::Log(), (std::vector<std::string>{"enter a A 0 #1", "enter a A 0 #1"}));

    Recorder::Log().clear();
    first->SetTrigger("Go");
    // The first frame leaves A and gives B 0.125 s, the second brings B to 0.25 s, its exit time,
    // and A is entered again as #2. Only these four lines appear, so the trigger set on the first
    // animator did not reach the second.
    Frames(3, 0.125f);
    EXPECT_EQ(Recorder::Log(), (std::vector<std::string>{"exit a A", "enter b B 0 #1", "exit b B", "enter a A 0 #2"}));
}

TEST_F(AnimatorTest, ABehaviourMayDestroyTheObjectOnExit) {
    // The destroying behaviour is listed before the recorder on purpose: the recorder's line then
    // proves that the remaining behaviours are still called after the object was destroyed.
    auto controller = Controller(R"({"states": [
        {"name": "Burst", "clip": {"length": 0.25},
         "behaviours": [{"type": "DestroyOnExit"}, {"type": "Recorder", "tag": "x"}]},
        {"name": "Done"}],
      "transitions": [{"from": "Burst", "to": "Done", "exitTime": 1}]})");
    Animated("Effect", controller);
    // Half of the 0.25 s clip, so the object must still be there; the next frame reaches the exit
    // time.
    Frames(1, 0.125f);
    ASSERT_NE(GameObject::Find("Effect"), nullptr);
    Frames(1, 0.125f);
    EXPECT_EQ(GameObject::Find("Effect"), nullptr);
    EXPECT_EQ(Recorder::Log().back(), "exit x Burst");  // the other behaviour still heard of the exit
    // Further frames must run with the animator gone, and the system must no longer count it.
    Frames(2, 0.125f);
    EXPECT_EQ(AnimationSystem::Get().animatorCount(), 0u);
}

TEST_F(AnimatorTest, ABehaviourMayHandTheAnimatorAnotherController) {
    // Filled before the first frame, since entering "Wild" in that frame is what makes the
    // behaviour hand over the controller found here.
    SwapOnEnter::Next() = Controller(R"({"states": [{"name": "Calm", "clip": )" + Clip(kRampClip, true) + "}]}");
    auto wild = Controller(R"({"states": [{"name": "Wild", "behaviours": [{"type": "SwapOnEnter"}]}]})");
    Animator* a = Animated("Swapper", wild);
    Frames(1, 0.125f);
    EXPECT_EQ(Recorder::Log(), std::vector<std::string>{"swapped by swap"});
    EXPECT_EQ(a->controller(), SwapOnEnter::Next());
    // "Calm" reads 2.5 after two frames, 0.25 s: it starts from 0 and gets nothing of the frame in
    // which the swap took place.
    Frames(2, 0.125f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Calm"));
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 2.5f);
}

TEST_F(AnimatorTest, UnscaledAnimatorsMoveWhileTheGameIsPaused) {
    auto controller = Controller(R"({"states": [{"name": "Open", "clip":
        {"length": 1, "curves": [{"property": "Probe.amount", "keys": [[0, 0], [1, 10]]}],
         "events": [{"time": 0.5, "function": "Ping"}]}}]})");
    Animator* paused = Animated("World", controller, AnimatorUpdateMode::Normal);
    Animator* popup = Animated("Popup", controller, AnimatorUpdateMode::UnscaledTime);
    // A time scale of 0 stops the animator in Normal mode, while the unscaled one still gets the
    // full 0.25 s a frame: 0.75 s after three, passing the event at 0.5 once.
    Time::SetTimeScale(0.0f);
    Frames(3, 0.25f);
    EXPECT_FLOAT_EQ(ProbeOf(popup)->amount, 7.5f);
    EXPECT_FLOAT_EQ(popup->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
    EXPECT_EQ(ProbeOf(popup)->calls, std::vector<std::string>{"Ping"});
    EXPECT_FLOAT_EQ(ProbeOf(paused)->amount, 0.0f);
    EXPECT_FLOAT_EQ(paused->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    EXPECT_TRUE(ProbeOf(paused)->calls.empty());

    // At half scale the same frame gives the normal animator 0.125 s, so 1.25, and the unscaled
    // one 0.25 s, which takes it to the end at 10.
    Time::SetTimeScale(0.5f);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(ProbeOf(paused)->amount, 1.25f);
    EXPECT_FLOAT_EQ(ProbeOf(popup)->amount, 10.0f);
}

TEST_F(AnimatorTest, SwitchedOffByItsOwnEventItStopsAndLaterRestartsFromTheDefaultState) {
    // "Show" is the default but not the first state, so a restart from the wrong place would be
    // seen.
    auto controller = Controller(R"({"defaultState": "Show", "states": [
        {"name": "Other"},
        {"name": "Show", "clip": {"length": 1, "curves": [{"property": "Probe.amount", "keys": [[0, 0], [1, 10]]}],
                                  "events": [{"time": 0.5, "function": "Hide"}]}}]})");
    Animator* a = Animated("Hint", controller);
    Frames(3, 0.125f);
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 3.75f);
    // The fourth frame reaches the event at 0.5 s, which switches the object off; the other two
    // find no animator to step.
    Frames(3, 0.125f);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 3.75f);  // the frame that hid it wrote nothing more
    EXPECT_EQ(AnimationSystem::Get().animatorCount(), 0u);

    a->Play("Other");  // while switched off; enabling again starts over anyway
    a->gameObject()->SetActive(true);
    Frames(1, 0.125f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Show"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f);
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 1.25f);
    // Three more frames reach 0.5 s again, so the event fires a second time after the restart.
    Frames(3, 0.125f);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(ProbeOf(a)->calls, (std::vector<std::string>{"Hide", "Hide"}));
}

}  // namespace animtest
