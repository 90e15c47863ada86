/*
 * Shared ground for the animation tests: components and state behaviours that record what the
 * animator does to them, and a fixture that prepares the runtime. A test usually builds a
 * controller from JSON text, puts it on an object with a Probe, runs frames of a fixed length and
 * then reads the Probe's fields or the recorded calls. The recorder's log and the controller to
 * swap in are static, so they outlive a single test and the fixture has to clear them.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/Runtime.h"

namespace animtest {

using namespace engine;

// A target with one field of every animatable kind, and methods for animation events.
class Probe : public Behaviour {
public:
    // The names given here are the ones clips use, as in "Probe.amount" for a curve or "Ping" for
    // an event. A member that is not listed cannot be reached by name.
    static void Reflect(TypeBuilder<Probe>& t) {
        t.Field("amount", &Probe::amount)
            .Field("count", &Probe::count)
            .Field("flag", &Probe::flag)
            .Field("offset", &Probe::offset)
            .Field("tint", &Probe::tint)
            .Field("label", &Probe::label)
            .Method("Ping", &Probe::Ping)
            .Method("Count", &Probe::Count)
            .Method("Scale", &Probe::Scale)
            .Method("Say", &Probe::Say)
            .Method("Hide", &Probe::Hide);
    }
    float amount = 0.0f;
    int count = 0;
    bool flag = false;
    Vector2 offset{};
    Color tint{1, 1, 1, 1};
    // A string, kept reflected so that a test can name it in a curve and see it refused.
    std::string label;
    // Not reflected; the event methods below append to it, so its order is the order in which the
    // events fired.
    std::vector<std::string> calls;

    void Ping() { calls.push_back("Ping"); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    // Deactivates its own object while the event is still being delivered. The call is recorded
    // first, so it shows up even if the animation stops there.
    void Hide() {
        calls.push_back("Hide");
        gameObject()->SetActive(false);
    }
};

// Logs its calls with its own count of enters, so shared instances would show.
class Recorder : public StateMachineBehaviour {
public:
    static void Reflect(TypeBuilder<Recorder>& t) { t.Field("tag", &Recorder::tag); }
    // A function-local static shared by all Recorders, so that calls from different states and
    // layers land in one ordered list.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    std::string tag;
    int enters = 0;
    void OnStateEnter(Animator&, const AnimatorStateInfo& info, int layer) override {
        ++enters;
        // Counting comes before logging, so the first enter reads like "enter x A 0 #1": tag,
        // state, layer, count. An instance shared by two animators would log #2 for the second
        // one.
        Log().push_back("enter " + tag + " " + info.name + " " + std::to_string(layer) + " #" + std::to_string(enters));
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& info, int) override {
        Log().push_back("exit " + tag + " " + info.name);
    }
};

// Destroys the animated object when its state is left, the way a one-shot effect cleans up after itself.
class DestroyOnExit : public StateMachineBehaviour {
public:
    void OnStateExit(Animator& animator, const AnimatorStateInfo&, int) override { Destroy(animator.gameObject()); }
};

// Hands the animator another controller from inside its own enter call.
class SwapOnEnter : public StateMachineBehaviour {
public:
    // The controller to hand over. A test has to fill it before the state is entered, or the swap
    // passes a null pointer.
    static std::shared_ptr<AnimatorController>& Next() {
        static std::shared_ptr<AnimatorController> next;
        return next;
    }
    std::string name = "swap";
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) override {
        animator.SetController(Next());
        // Reads a member after SetController on purpose: if the swap destroyed this behaviour
        // during its own call, name would already be gone.
        Recorder::Log().push_back("swapped by " + name);  // still alive after the swap
    }
};

class AnimationTest : public ::testing::Test {
protected:
    // The runtime is reset before types are registered and objects created. Clips and controllers
    // look types up by name, so registration has to come before any JSON is parsed.
    void SetUp() override {
        Runtime::Get().Reset();
        RegisterCoreTypes();
        RegisterAnimationTypes();
        RegisterType<Probe>();
        RegisterStateMachineBehaviour<Recorder>();
        RegisterStateMachineBehaviour<DestroyOnExit>();
        RegisterStateMachineBehaviour<SwapOnEnter>();
        Recorder::Log().clear();
        Time::SetTimeScale(1.0f);
    }
    void TearDown() override {
        // Being static, the pointer would otherwise keep its controller alive into the next test.
        SwapOnEnter::Next().reset();
        Runtime::Get().Reset();
        Time::SetTimeScale(1.0f);
    }

    // For controllers meant to be valid: each load error becomes a test failure, but the
    // controller is still returned and the test goes on. Tests of bad input call FromJson
    // themselves.
    static std::shared_ptr<AnimatorController> Controller(const std::string& text) {
        std::vector<std::string> errors;
        auto c = AnimatorController::FromJson(nlohmann::json::parse(text), "test", errors);
        for (const std::string& e : errors) ADD_FAILURE() << e;
        return c;
    }

    // An object with a Probe and an Animator playing the controller.
    static Animator* Animated(const std::string& name, std::shared_ptr<AnimatorController> controller,
                              AnimatorUpdateMode mode = AnimatorUpdateMode::Normal) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<Probe>();
        Animator* a = go->AddComponent<Animator>();
        a->updateMode = mode;
        a->SetController(std::move(controller));
        return a;
    }

    static Probe* ProbeOf(Animator* a) { return a->GetComponent<Probe>(); }

    static void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) Runtime::Get().RunFrame(dt);
    }

    static int Occurrences(const LogCapture& log, const std::string& fragment) {
        int n = 0;
        // Counts log lines, not matches: a line that contains the fragment twice adds one.
        for (const auto& line : log.Lines()) n += line.text.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
};

}  // namespace animtest
