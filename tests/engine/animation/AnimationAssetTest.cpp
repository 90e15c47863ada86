/*
 * Checks how curves, clips and controllers are built from code, from parsed JSON and from files in
 * a content folder, and what remains when some entries are bad. The parsing tests hand FromJson a
 * list for errors, then compare both the object that comes back and the messages collected. The
 * last test goes the whole way: it writes assets to a temporary folder, loads them by path, lets
 * an Animator read its fields from JSON and runs frames. That folder and the switched content path
 * belong to the AnimationFiles fixture, which undoes both after the test.
 */
#include <filesystem>
#include <fstream>

#include "AnimationFixture.h"
#include "engine/animation/AnimationCurve.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/reflect/LoadContext.h"

namespace animtest {

TEST(AnimationCurve, SamplesEachInterpolation) {
    using I = AnimationCurve::Interpolation;
    // Keys are given as two parallel lists: times[i] belongs to values[i], so both must have the
    // same length.
    struct Case {
        I interpolation;
        std::vector<float> times, values;
        float at, expected;
    };
    // The first Smooth row fits 3t^2 - 2t^3: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625. In
    // the last row the slope is 2 on both sides of the inner keys, so halfway between the values 2
    // and 4 the curve must read 3.
    const Case cases[] = {
        {I::Linear, {0, 2}, {0, 10}, 0.5f, 2.5f},
        {I::Linear, {2, 0}, {10, 0}, 0.5f, 2.5f},  // keys are sorted by time
        {I::Linear, {0, 1}, {3, 7}, -1.0f, 3.0f},  // before the first key: its value
        {I::Linear, {0, 1}, {3, 7}, 5.0f, 7.0f},   // after the last: its value
        {I::Constant, {0, 1, 2}, {1, 5, 9}, 1.99f, 5.0f},
        {I::Smooth, {0, 1}, {0, 1}, 0.25f, 0.15625f},  // eases out of and into the keys
        {I::Smooth, {0, 1}, {0, 1}, 0.5f, 0.5f},
        {I::Smooth, {0, 1, 2}, {0, 1, 1}, 1.5f, 1.0f},  // a flat stretch stays flat
        {I::Smooth, {0, 1, 2, 3}, {0, 2, 4, 6}, 1.5f, 3.0f},  // between inner keys a straight line stays straight
    };
    for (const Case& c : cases) {
        AnimationCurve curve(c.times, c.values, c.interpolation);
        EXPECT_NEAR(curve.Evaluate(c.at), c.expected, 1e-5) << "at " << c.at;
    }
    // Smooth keys never overshoot: a rise that stops at 1 stays at or below it.
    AnimationCurve rise({0, 0.2f, 1}, {0, 0.9f, 1}, I::Smooth);
    // ASSERT ends the test at the first overshoot, which keeps one bad curve from printing a long
    // run of failures. The 1e-6 leaves room for float rounding near the last key.
    for (float t = 0; t <= 1.0f; t += 0.01f) ASSERT_LE(rise.Evaluate(t), 1.0f + 1e-6f) << t;
    // Stepped evaluation holds the earlier key's value even on a Linear curve: Evaluate would give
    // 0.99 here, the stepped read still gives 0.
    EXPECT_FLOAT_EQ(AnimationCurve({0, 1}, {0, 1}, I::Linear).EvaluateStepped(0.99f), 0.0f);
}

TEST(AnimationClipJson, ReadsLengthsLoopsAndArgumentsAndSkipsBadEntries) {
    std::vector<std::string> errors;
    // Curves 0 and 1 are good, and curves 2 to 4 each break one rule. Events 0 and 1 are good but
    // written out of time order; event 2 has two arguments and event 3 has no time.
    auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({"loop": true, "curves": [
        {"property": "localPosition.x", "keys": [[0, 0], [0.5, 1]]},
        {"property": "Thing.tint", "keys": [[0, [1, 0, 0, 1]], [2, [0, 1, 0, 1]]]},
        {"property": "localPosition.y", "keys": [[0, 0], [1, "soon"]]},
        {"property": "localPosition.z", "keys": [[0, 0], [1, [1, 2]]]},
        {"keys": [[0, 0]]}],
      "events": [{"time": 0.3, "function": "Go", "float": 1.5}, {"time": 0.1, "function": "Now", "string": "x"},
                 {"time": 0.2, "function": "Two", "int": 1, "float": 2}, {"function": "Never"}]})"),
                                        "clip", errors);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->loop);
    EXPECT_FLOAT_EQ(clip->length, 2.0f);  // the last key
    ASSERT_EQ(clip->curves.size(), 5u);   // one curve, then one per element of the colour
    // An element of -1 marks a curve whose keys are single numbers. The four curves made from the
    // colour count from 0 to 3, so curves[4] is its alpha.
    EXPECT_EQ(clip->curves[0].element, -1);
    EXPECT_EQ(clip->curves[4].element, 3);
    // curves[2] is element 1 of the colour, its green: it rises from 0 at 0 s to 1 at 2 s, so it
    // reads 0.5 at 1 s.
    EXPECT_FLOAT_EQ(clip->curves[2].curve.Evaluate(1.0f), 0.5f);
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].function, "Now");  // by time
    EXPECT_EQ(std::get<std::string>(clip->events[0].argument), "x");
    EXPECT_FLOAT_EQ(std::get<float>(clip->events[1].argument), 1.5f);
    // The numbers in the messages are positions in the JSON lists, not in the loaded clip, so an
    // author can find the entry. Curves are reported before events, and the comparison below
    // depends on that order.
    const std::vector<std::string> expected = {
        "clip: curve 2: a key value is a number, a list of 2 to 4 numbers or a colour like \"#ff8800\"",
        "clip: curve 3: every key of a curve has the same kind of value",
        "clip: curve 4: the curve has no \"property\"",
        "clip: event 2: an event takes one argument: \"int\", \"float\" or \"string\"",
        "clip: event 3: the event has no time of 0 or more",
    };
    EXPECT_EQ(errors, expected);

    errors.clear();
    // An event beyond an explicit length is kept and pulled back to the end, 0.8 to 0.5, with one
    // error reported for it.
    auto shortClip = AnimationClip::FromJson(
        nlohmann::json::parse(R"({"length": 0.5, "events": [{"time": 0.8, "function": "Late"}]})"), "short", errors);
    EXPECT_FLOAT_EQ(shortClip->events[0].time, 0.5f);
    EXPECT_EQ(errors.size(), 1u);
    // With neither a length nor keys, the clip falls back to the minimum length rather than zero.
    auto empty = AnimationClip::FromJson(nlohmann::json::object(), "empty", errors);
    EXPECT_FLOAT_EQ(empty->length, AnimationClip::kMinLength);
}

class AnimatorControllerJson : public AnimationTest {};

TEST_F(AnimatorControllerJson, BadEntriesAreReportedAndTheRestIsKept) {
    struct Case {
        const char* extra;  // joined to a controller with states A and B
        const char* error;
    };
    // Each row must cause exactly one error and still leave two states, default state 0 and no
    // transitions, because the loop checks every row against that same result.
    const Case cases[] = {
        {R"("transitions": [{"from": "A", "to": "B"}])",
         "test: transition 0: a transition needs a \"trigger\" or an exit time"},
        {R"("transitions": [{"from": "A", "to": "Nope", "trigger": "T"}])", "test: transition 0: no state \"Nope\""},
        {R"("transitions": [{"to": "B", "trigger": "T"}])", "test: transition 0: the transition has no \"from\" state"},
        {R"("transitions": [{"from": "A", "to": "B", "exitTime": -1}])",
         "test: transition 0: \"exitTime\" must be a number of at least 0"},
        {R"("defaultState": "C")", "test: \"defaultState\": no such state; the first state plays first"},
        {R"("parameters": [{"name": "Speed", "type": "Float"}])",
         "test: parameter \"Speed\": only triggers are supported"},
        {R"("states": [{"name": "A"}, {"name": "B"}, {"name": "A"}])",
         "test: state \"A\": a state of this name already exists"},
        {R"("states": [{"name": "A"}, {"name": "B", "behaviours": [{"type": "Nobody"}]}])",
         "test: state \"B\": unknown state behaviour type \"Nobody\""},
        {R"("states": [{"name": "A"}, {"name": "B", "behaviours": [{"type": "Recorder", "tag": 3}]}])",
         "test: state \"B\": Recorder.tag: expected a string, got number"},
        {R"("states": [{"name": "A", "clip": "anim/none.anim.json"}, {"name": "B"}])", "anim/none.anim.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        std::string text = std::string("{") + c.extra + "}";
        nlohmann::json j = nlohmann::json::parse(text);
        // Rows that bring their own "states" keep them; the others get plain A and B, so that a
        // transition or default state has something to refer to.
        if (!j.contains("states")) j["states"] = nlohmann::json::parse(R"([{"name": "A"}, {"name": "B"}])");
        std::vector<std::string> errors;
        auto controller = AnimatorController::FromJson(j, "test", errors);
        ASSERT_NE(controller, nullptr);
        // Fatal on any other count, since errors[0] is read next and an empty list would have no
        // first element.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        ASSERT_EQ(controller->layers.size(), 1u);
        // The repeated "A" is dropped, leaving two of three. A state with an unknown behaviour, a
        // bad behaviour field or a clip that does not load stays in the list.
        EXPECT_EQ(controller->layers[0].states.size(), 2u);
        EXPECT_EQ(controller->layers[0].defaultState, 0);
        EXPECT_TRUE(controller->layers[0].transitions.empty());
    }
}

class AnimationFiles : public AnimationTest {
protected:
    // The old content path has to be saved before it is replaced. The folder name carries the
    // test's name to keep tests apart, and the cache is cleared after the switch so that lookups
    // read from the new folder.
    void SetUp() override {
        AnimationTest::SetUp();
        previous_ = Application::contentPath();
        dir_ = std::filesystem::temp_directory_path() /
               ("bramblix-anim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "anim");
        Application::SetContentPath(dir_.string());
        AssetDatabase::ClearCache();
    }
    // Undoes SetUp in reverse: the cached assets go first, then the path, then the files, and the
    // base fixture comes last.
    void TearDown() override {
        AssetDatabase::ClearCache();
        Application::SetContentPath(previous_);
        std::filesystem::remove_all(dir_);
        AnimationTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next Load. SetUp creates only the "anim" subfolder, so paths have to start with it.
    void Write(const std::string& path, const std::string& text) { std::ofstream(dir_ / path) << text; }

    std::string previous_;
    std::filesystem::path dir_;
};

TEST_F(AnimationFiles, ControllersAndClipsLoadFromContentAndAnAnimatorReadsThemAsAuthoredFields) {
    // The second curve has no keys and the second transition below leads to a missing state. Both
    // should be logged while the rest of each asset loads.
    Write("anim/open.anim.json", R"({"length": 0.5, "curves": [
        {"property": "Probe.amount", "keys": [[0, 0], [0.5, 1]]}, {"property": "Probe.count"}],
        "events": [{"time": 0.5, "function": "Ping"}]})");
    Write("anim/popup.controller.json", R"({"layers": [{"name": "Base", "defaultState": "Open",
        "states": [{"name": "Closed"}, {"name": "Open", "clip": "anim/open.anim.json"}],
        "transitions": [{"from": "Open", "to": "Closed", "exitTime": 1},
                        {"from": "Closed", "to": "Nope", "exitTime": 1}]}]})");
    Write("anim/broken.controller.json", R"({"layers": )");

    LogCapture log;
    std::string error;
    EXPECT_EQ(AssetDatabase::Load("anim/broken.controller.json", &error), nullptr);
    EXPECT_EQ(error, "anim/broken.controller.json: not valid JSON");

    GameObject* go = GameObject::Create("Popup");
    go->AddComponent<Probe>();
    Animator* a = go->AddComponent<Animator>();
    LoadContext ctx;
    ReadFields(*a->type(), static_cast<Object*>(a),
               nlohmann::json::parse(
                   R"({"controller": "anim/popup.controller.json", "updateMode": "UnscaledTime", "speed": 2})"),
               ctx);
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    ASSERT_TRUE(ctx.ok()) << ctx.errors.front();
    ASSERT_NE(a->controller(), nullptr);
    // Asset names are the file name without its folder and double extension:
    // "anim/popup.controller.json" becomes "popup".
    EXPECT_EQ(a->controller()->name(), "popup");
    EXPECT_EQ(a->controller()->layers[0].states[1].clip->name(), "open");
    EXPECT_EQ(a->updateMode, AnimatorUpdateMode::UnscaledTime);
    EXPECT_EQ(Occurrences(log, "anim/open.anim.json: curve 1: the curve has no \"keys\""), 1);
    EXPECT_EQ(Occurrences(log, "anim/popup.controller.json: layer \"Base\": transition 1: no state \"Nope\""), 1);

    // Scaled time now stands still, so any movement below proves that updateMode was read as
    // UnscaledTime.
    Time::SetTimeScale(0.0f);
    Frames(1, 0.125f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_FLOAT_EQ(ProbeOf(a)->amount, 0.5f);  // twice as fast, on real time
    // A second 0.125 s at double speed brings the clip to 0.5 s, its full length. That meets the
    // exit time of 1 and reaches the Ping at 0.5 in the same step.
    Frames(1, 0.125f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    EXPECT_EQ(ProbeOf(a)->calls, std::vector<std::string>{"Ping"});

    // The same path is one shared asset.
    EXPECT_EQ(AssetDatabase::Load("anim/popup.controller.json"), a->controller());
}

}  // namespace animtest
