/*
 * Builds tutorial texts from scene JSON and follows them through showing, freezing the game,
 * firing events and hiding. On its first frame a text that reacts to the player hands its area to
 * a separate trigger object, and entries and exits then arrive through physics, through the
 * trigger's handler or by direct calls to OnEnter and OnExit. Their effects come with the frames
 * that follow, so tests run frames before they look. Time scale and input are global, and a freeze
 * works by setting the scale to 0, so the fixture resets both around each test.
 */
#include "framework/tutorial/TutorialText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneLoader.h"
#include "framework/tutorial/TutorialTextTrigger.h"
#include "framework/tutorial/TutorialTypes.h"

namespace {

using engine::GameObject;
using engine::Time;
using OrvandiLib::Tutorial::TutorialText;
using OrvandiLib::Tutorial::TutorialTextTrigger;

// Counts the calls an event makes.
class Counter : public engine::Behaviour {
public:
    int calls = 0;
    void Hit() { ++calls; }
    // Events in the scene JSON name their method as text; this entry is what "Hit" is looked up
    // by.
    static void Reflect(engine::TypeBuilder<Counter>& t) { t.Method("Hit", &Counter::Hit); }
};

// Texts are built from scene entries, as designers author them: a content folder of the test's own holds the
// hint animator ("Show" by default, "Hide" on the trigger, whose end calls DisableText after 0.1 s).
class TutorialTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::Input::Driver::Reset();
        engine::AssetDatabase::ClearCache();
        engine::RegisterCoreTypes();
        OrvandiLib::RegisterTutorialTypes();
        // Has to come before MakeText, whose scene contains a component of type "Counter".
        engine::RegisterType<Counter>();
        Time::SetTimeScale(1.0f);
        content_ = std::filesystem::temp_directory_path() /
                   ("bramblix-tutorial-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(content_);
        std::ofstream(content_ / "Hint.controller.json") << nlohmann::json{
            {"defaultState", "Show"},
            {"states",
             {{{"name", "Show"}, {"clip", {{"length", 0.2}}}},
              {{"name", "Hide"},
               {"clip", {{"length", 0.1}, {"events", {{{"time", 0.1}, {"function", "DisableText"}}}}}}}}},
            {"transitions", {{{"from", "Show"}, {"to", "Hide"}, {"trigger", "Hide"}}}}}
                                                                  .dump();
        oldContent_ = engine::Application::contentPath();
        engine::Application::SetContentPath(content_.string());
        // MakeText adds its objects to the running scene, so there has to be one.
        engine::Runtime::Get().CreateEmptyScene("Test");
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
        // A test that fails in the middle of a freeze leaves the scale at 0, which would stop game
        // time in whatever runs next.
        Time::SetTimeScale(1.0f);
        engine::Input::Driver::Reset();
        engine::Application::SetContentPath(oldContent_);
        std::filesystem::remove_all(content_);
    }

    static void Frame() {
        // Input is moved on before the engine runs, so that a press counts as new for one frame
        // only.
        engine::Input::Driver::BeginFrame(1.0f / 60.0f);
        engine::Runtime::Get().RunFrame(1.0f / 60.0f);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs one engine frame with the button down. The release is only handed to the input driver,
    // and the next Frame() or Tap() is the first to run with it, so a tap counts as a single frame
    // in the tests' sums.
    static void Tap() {
        engine::Input::Driver::BeginFrame(1.0f / 60.0f);
        engine::Input::Driver::SetMouseButton(0, true);
        engine::Runtime::Get().RunFrame(1.0f / 60.0f);
        engine::Input::Driver::BeginFrame(1.0f / 60.0f);
        engine::Input::Driver::SetMouseButton(0, false);
    }

    // One text under a "Hints" parent; fields are merged into its TutorialText entry.
    TutorialText* MakeText(const nlohmann::json& fields, bool area = true, bool animator = true) {
        nlohmann::json text = {{"type", "TutorialText"}};
        // MakeText({}) passes a JSON null, not an empty object, and update() throws on anything
        // but an object.
        if (fields.is_object()) text.update(fields);
        nlohmann::json components = nlohmann::json::array();
        if (area) components.push_back({{"type", "BoxCollider2D"}, {"size", {4, 2}}, {"offset", {1, 0.5}}});
        if (animator) {
            components.push_back(
                {{"type", "Animator"}, {"controller", "Hint.controller.json"}, {"updateMode", "UnscaledTime"}});
        }
        components.push_back(text);
        // The parent at (10, 0) and the child at (5, 3) put the text at (15, 3) in the world.
        // Rotation and uneven scale are there so that a trigger that copies only the position is
        // noticed.
        nlohmann::json scene = {
            {"objects",
             {{{"name", "Hints"},
               {"position", {10, 0}},
               {"children",
                {{{"name", "Hint"}, {"position", {5, 3}}, {"rotation", 30}, {"scale", {2, 1}},
                  {"components", components}}}}},
              {{"name", "Target"}, {"components", {{{"type", "Counter"}}}}}}}};
        std::vector<std::unique_ptr<GameObject>> roots;
        std::vector<std::string> errors;
        EXPECT_TRUE(engine::SceneLoader::BuildRoots(scene["objects"], "Hint.scene.json", roots, errors))
            << (errors.empty() ? "" : errors[0]);
        // The runtime takes over ownership of the roots, and only then can Find reach them by
        // path.
        for (auto& r : roots) engine::Runtime::Get().AddRoot(std::move(r));
        GameObject* hint = GameObject::Find("Hints/Hint");
        return hint ? hint->GetComponent<TutorialText>() : nullptr;
    }
    // Looks the object up again on every call and does not check for null, so it is only for tests
    // in which "Target" still exists.
    static Counter* Target() { return GameObject::Find("Target")->GetComponent<Counter>(); }
    static nlohmann::json CallTarget() {
        // An event is a list of calls; this one has a single call, to Hit on the "Target" object
        // that MakeText places in the same scene.
        return nlohmann::json::array({{{"target", {{"ref", "Target"}, {"component", "Counter"}}}, {"method", "Hit"}}});
    }

    std::filesystem::path content_;
    std::string oldContent_;
};

TEST_F(TutorialTextTest, BeforeTheFirstFrameTheAreaMovesToATriggerInTheTextsPlace) {
    TutorialText* text = MakeText({{"displayMode", "ShowAndHide"}});
    ASSERT_NE(text, nullptr);
    GameObject* hint = text->gameObject();
    Frame();
    TutorialTextTrigger* trigger = text->trigger();
    ASSERT_NE(trigger, nullptr);
    GameObject* made = trigger->gameObject();
    EXPECT_EQ(made->name(), "Hint Trigger");
    // A sibling and not a child: the text is deactivated while hidden, and a trigger below it
    // would be switched off along with it.
    EXPECT_EQ(made->parent(), hint->parent());
    EXPECT_NEAR(made->transform()->position().x, hint->transform()->position().x, 1e-4);
    EXPECT_NEAR(made->transform()->position().y, hint->transform()->position().y, 1e-4);
    EXPECT_NEAR(made->transform()->eulerAngles().z, 30.0f, 1e-3);
    EXPECT_FLOAT_EQ(made->transform()->localScale().x, 2.0f);
    EXPECT_EQ(trigger->master.get(), text);
    // The entry names no tag, so this is the default.
    EXPECT_EQ(trigger->playerTag, "Player");
    auto* area = made->GetComponent<engine::BoxCollider2D>();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isTrigger());
    EXPECT_FLOAT_EQ(area->size().x, 4.0f);
    EXPECT_FLOAT_EQ(area->offset().y, 0.5f);
    EXPECT_FALSE(hint->activeSelf()) << "hidden until shown";
    EXPECT_EQ(hint->GetComponent<engine::BoxCollider2D>(), nullptr) << "the text itself never collides";
}

TEST_F(TutorialTextTest, AnAlwaysOnTextWithoutEventsBuildsNoTriggerAndStaysVisible) {
    // With no fields given the text is AlwaysOn and has no events, so there is nothing a trigger
    // could do. Its collider is removed all the same.
    TutorialText* text = MakeText({});
    Frame();
    EXPECT_EQ(text->trigger(), nullptr);
    EXPECT_TRUE(text->gameObject()->activeSelf());
    EXPECT_EQ(GameObject::Find("Hints/Hint Trigger"), nullptr);
    EXPECT_EQ(text->gameObject()->GetComponent<engine::BoxCollider2D>(), nullptr);
}

TEST_F(TutorialTextTest, TheCarDrivingThroughTheAreaShowsAndHidesTheText) {
    TutorialText* text = MakeText({{"displayMode", "ShowAndHide"}});
    auto* car = GameObject::Create("Car");
    car->SetTag("Player");
    // Scale and rotation move the centre of the area to about (16.5, 4.4). At height 3.5 the car's
    // path crosses it from about x = 12.9 to 16.9.
    car->transform()->SetPosition({0.0f, 3.5f, 0.0f});
    auto* body = car->AddComponent<engine::Rigidbody2D>();
    // Gravity would pull the car below the area before it gets there.
    body->SetGravityScale(0.0f);
    car->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
    // The trigger is made in this frame, so it is in place before the car moves.
    Frame();
    body->SetVelocity({30.0f, 0.0f});  // through the area around x = 16 and out of it within a second
    bool shown = false;
    for (int i = 0; i < 60 && !shown; ++i) {
        Frame();
        shown = text->gameObject()->activeSelf();
    }
    EXPECT_TRUE(shown);
    // The car covers another 30 units in this second, which takes it well past the area and leaves
    // time for the 0.1 s hide clip.
    Frames(60);
    EXPECT_FALSE(text->gameObject()->activeSelf()) << "the hide animation ran and called DisableText";
}

TEST_F(TutorialTextTest, OnlyTheTaggedColliderCounts) {
    TutorialText* text = MakeText({{"displayMode", "ShowOnEnter"}, {"playerTag", "Car"}});
    Frame();
    auto* other = GameObject::Create("Chicken")->AddComponent<engine::BoxCollider2D>();
    // "Player" is the default tag, so this also shows that the entry's playerTag replaces the
    // default and does not add to it.
    other->gameObject()->SetTag("Player");
    // Calling the handler directly leaves physics out, so the colliders need neither a body nor an
    // overlap.
    text->trigger()->OnTriggerEnter2D(*other);
    Frame();
    EXPECT_FALSE(text->gameObject()->activeSelf()) << "a collider with another tag does nothing";
    other->gameObject()->SetTag("Car");
    text->trigger()->OnTriggerEnter2D(*other);
    Frame();
    EXPECT_TRUE(text->gameObject()->activeSelf());
}

TEST_F(TutorialTextTest, TheShowWaitsForItsDelayInGameTime) {
    TutorialText* text = MakeText({{"displayMode", "ShowOnEnter"}, {"delayToShow", 0.5}});
    Frame();
    text->OnEnter();
    // At 60 frames a second this is twice the delay, but at scale 0 none of it counts.
    Time::SetTimeScale(0.0f);
    Frames(60);
    EXPECT_FALSE(text->gameObject()->activeSelf()) << "the delay stands still while the game does";
    Time::SetTimeScale(1.0f);
    // The delay of 0.5 s is 30 frames: after 25 the text must still be hidden, after 35 it must be
    // up.
    Frames(25);
    EXPECT_FALSE(text->gameObject()->activeSelf());
    Frames(10);
    EXPECT_TRUE(text->gameObject()->activeSelf());
}

TEST_F(TutorialTextTest, AFreezeEndsAfterItsTimeoutOrOnTheFrameAfterATapAndRestoresTheTimeScale) {
    struct Case {
        const char* name;
        int tapAfter;  // frames into the freeze; -1 for none
        int minFrames, maxFrames;
    };
    // No freezeTimeout is given, and the default shows as 60 frames, one second, give or take one.
    // With tapAfter 10 the tap is the 11th frame, so the freeze ends in that frame or the one
    // after.
    const Case cases[] = {{"timeout", -1, 59, 61}, {"tap", 10, 11, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialText* text = MakeText({{"displayMode", "ShowOnEnter"}, {"freezeOnShow", true}});
        Frame();
        // A value other than 1 tells restoring the old scale from simply setting it to 1.
        Time::SetTimeScale(0.75f);
        text->OnEnter();
        Frame();  // a wait of 0 s ends on the next frame
        ASSERT_TRUE(text->gameObject()->activeSelf());
        ASSERT_EQ(Time::timeScale(), 0.0f);
        int frames = 0;
        // The limit of 200 turns a freeze that does not end into a failed check instead of a hang.
        while (Time::timeScale() == 0.0f && frames < 200) {
            if (frames == c.tapAfter) {
                Tap();
            } else {
                Frame();
            }
            ++frames;
        }
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        EXPECT_EQ(Time::timeScale(), 0.75f) << "exactly the value it had before";
        // A tap during the freeze ends that freeze only; the flag is for taps made after it, as
        // the next test shows.
        EXPECT_FALSE(text->isFreezeSkipped());
        // The next case builds its own "Hints/Hint", and Find could otherwise return the text of
        // this one.
        engine::Runtime::Get().Reset();
        engine::Runtime::Get().CreateEmptyScene("Test");
        Time::SetTimeScale(1.0f);
    }
}

TEST_F(TutorialTextTest, ATapOnAShownTextAfterItsFreezeMakesTheNextFreezeEndAfterOneFrame) {
    TutorialText* text = MakeText({{"displayMode", "ShowAndHide"}, {"freezeOnShow", true}});
    Frame();
    text->OnEnter();
    // One frame to show and about 60 of freeze, so the game is running again when the tap comes.
    Frames(70);
    ASSERT_EQ(Time::timeScale(), 1.0f);
    Tap();
    EXPECT_TRUE(text->isFreezeSkipped());
    text->OnExit();
    Frames(30);
    ASSERT_FALSE(text->gameObject()->activeSelf());
    text->OnEnter();
    Frame();
    ASSERT_EQ(Time::timeScale(), 0.0f);
    // A full freeze would last about 60 frames; the earlier tap cuts this one to a single frame.
    Frame();
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TutorialTextTest, AShowOnEnterTextStaysWhenTheCarLeavesAndTheExitEventStillRuns) {
    TutorialText* text =
        MakeText({{"displayMode", "ShowOnEnter"}, {"exitEvent", CallTarget()}, {"delayToExit", 0.25}});
    Frame();
    text->OnEnter();
    Frame();
    text->OnExit();
    // The delay of 0.25 s is 15 frames, so the event has not run after 10 and has run after 20.
    Frames(10);
    EXPECT_EQ(Target()->calls, 0) << "waits delayToExit";
    Frames(10);
    EXPECT_EQ(Target()->calls, 1);
    // Several times the length of the hide clip, so a hide started by the exit would have finished
    // by now.
    Frames(30);
    EXPECT_TRUE(text->gameObject()->activeSelf());
}

TEST_F(TutorialTextTest, RepeatedEntriesWhileAStepIsPendingStartItOnce) {
    TutorialText* text = MakeText({{"enterEvent", CallTarget()}, {"delayToEnter", 0.2}});
    Frame();
    ASSERT_NE(text->trigger(), nullptr) << "an enter event alone makes a trigger";
    // Having a trigger hides the text at the start even in AlwaysOn mode, unlike the text without
    // events above.
    EXPECT_FALSE(text->gameObject()->activeSelf());
    // The delay of 0.2 s is 12 frames, so all five entries fall into the wait begun by the first
    // and lead to one call.
    for (int i = 0; i < 5; ++i) {
        text->OnEnter();
        Frame();
    }
    Frames(20);
    EXPECT_EQ(Target()->calls, 1);
    text->OnEnter();
    Frames(20);
    EXPECT_EQ(Target()->calls, 2) << "the next entry after the step ran starts it again";
    EXPECT_FALSE(text->gameObject()->activeSelf()) << "an AlwaysOn text is not shown by entering";
}

TEST_F(TutorialTextTest, ATextWithoutAnAreaShowsOnlyThroughDirectCalls) {
    // The capture has to exist before the first frame, because the message is logged while the
    // trigger is being set up.
    engine::LogCapture log;
    TutorialText* text = MakeText({{"displayMode", "ShowAndHide"}}, false);
    Frame();
    ASSERT_NE(text->trigger(), nullptr);
    EXPECT_EQ(text->trigger()->gameObject()->GetComponent<engine::BoxCollider2D>(), nullptr);
    EXPECT_TRUE(log.Contains("has no BoxCollider2D"));
    EXPECT_FALSE(text->gameObject()->activeSelf());
    text->OnEnter();
    Frame();
    EXPECT_TRUE(text->gameObject()->activeSelf());
    text->OnExit();
    Frames(20);
    EXPECT_FALSE(text->gameObject()->activeSelf());
}

TEST_F(TutorialTextTest, AnExitBeforeTheDelayedShowLetsTheTextComeUpAndGo) {
    // The show is due after 18 frames, and the exit comes only one frame after the entry.
    TutorialText* text = MakeText({{"displayMode", "ShowAndHide"}, {"delayToShow", 0.3}});
    Frame();
    text->OnEnter();
    Frame();
    text->OnExit();
    int shownFor = 0;
    for (int i = 0; i < 60; ++i) {
        Frame();
        if (text->gameObject()->activeSelf()) ++shownFor;
    }
    EXPECT_GT(shownFor, 0) << "it comes up";
    // The hide clip takes about 6 frames. Had the exit been forgotten, the text would stay up for
    // some 40 of the 60 frames, far above this bound.
    EXPECT_LT(shownFor, 15) << "and goes with its hide animation: the car had left";
    EXPECT_FALSE(text->gameObject()->activeSelf());
    text->OnEnter();
    Frames(25);
    EXPECT_TRUE(text->gameObject()->activeSelf()) << "shown again on the next entry";
    // A hide request kept from the first round would take the text down within these frames.
    Frames(60);
    EXPECT_TRUE(text->gameObject()->activeSelf()) << "no hide request is left over from the last time";
}

TEST_F(TutorialTextTest, WithoutAnAnimatorTheTextHidesAtOnceAndSaysWhy) {
    engine::LogCapture log;
    // Without an animator no clip can end in DisableText, so the exit has to deactivate the text
    // itself, and one frame is enough for that.
    TutorialText* text = MakeText({{"displayMode", "ShowAndHide"}}, true, false);
    Frame();
    EXPECT_TRUE(log.Contains("has no Animator"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    text->OnEnter();
    Frame();
    ASSERT_TRUE(text->gameObject()->activeSelf());
    text->OnExit();
    Frame();
    EXPECT_FALSE(text->gameObject()->activeSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << "said once";
}

TEST_F(TutorialTextTest, AnEventWhoseTargetIsGoneIsNamedAndSkipped) {
    TutorialText* text = MakeText({{"enterEvent", CallTarget()}});
    Frame();
    // Removes the object right away, after the event was built with a valid target, so the loss
    // has to be noticed when the call is made.
    engine::DestroyImmediate(GameObject::Find("Target"));
    engine::LogCapture log;
    text->OnEnter();
    Frame();
    EXPECT_TRUE(log.Contains("the target of enterEvent's call \"Hit\" is gone")) << log.Lines().size();
}

TEST_F(TutorialTextTest, AFreezeCutShortByTheTriggerOrTheTextGoingAwayGivesTheTimeScaleBack) {
    for (bool destroyText : {false, true}) {
        SCOPED_TRACE(destroyText ? "text destroyed" : "trigger deactivated");
        // The timeout of 5 s is 300 frames, so it cannot be what ends the freeze in the few frames
        // run here.
        TutorialText* text = MakeText({{"displayMode", "ShowOnEnter"}, {"freezeOnShow", true}, {"freezeTimeout", 5}});
        Frame();
        text->OnEnter();
        Frames(5);
        ASSERT_EQ(Time::timeScale(), 0.0f);
        if (destroyText) {
            engine::Destroy(text->gameObject());
        } else {
            text->trigger()->gameObject()->SetActive(false);
        }
        // The scale has to come back in this one frame, although the freeze was stopped before its
        // own end.
        Frame();
        EXPECT_EQ(Time::timeScale(), 1.0f);
        // Removes what this round left, so that the next one finds its own text and starts with no
        // freeze pending.
        engine::Runtime::Get().Reset();
        engine::Runtime::Get().CreateEmptyScene("Test");
    }
}

}  // namespace
