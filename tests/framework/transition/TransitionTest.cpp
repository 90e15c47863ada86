/*
 * Plays whole scene changes frame by frame and checks what covers the screen at each stage. Goto
 * notes the target and puts up a copy of a template that plays "Out"; once that has ended the
 * scene is swapped, and the new scene gets a copy that plays "In" and then goes away. Same-scene
 * transitions run a callback under the cover instead of loading. The current transition, the
 * default and override templates and the manager are reached through statics, so the fixture
 * resets the runtime and sets the templates again for every test.
 */
#include "framework/transition/Transition.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/Runtime.h"
#include "engine/object/Scene.h"
#include "engine/scene/SceneManager.h"
#include "framework/popup/PopupTypes.h"
#include "framework/transition/TransitionManager.h"

namespace {

using OrvandiLib::Transition::Transition;
using OrvandiLib::Transition::TransitionManager;

// Two scenes, each with a marker object, and two transition templates ("Fade", the default, and "Wipe")
// whose "Out" and "In" last six frames each on real time.
class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
        engine::RegisterCoreTypes();
        OrvandiLib::RegisterPopupTypes();
        engine::Time::SetTimeScale(1.0f);
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        content_ = std::filesystem::temp_directory_path() /
                   ("bramblix-transition-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(content_);
        for (const char* scene : {"A", "B"}) {
            // The extra pair of braces makes "objects" an array with one object in it; with one
            // pair fewer the JSON library would build a plain object.
            Write(std::string("scenes/") + scene + ".scene.json", {{"objects", {{{"name", "Marker"}}}}});
        }
        // "Idle" is the default state and has no clip. The controller lists no transitions, so
        // nothing in it leads to "Out" or "In"; the code under test has to start them.
        Write("prefabs/Cover.controller.json",
              {{"defaultState", "Idle"},
               {"states",
                {{{"name", "Idle"}},
                 {{"name", "Out"}, {"clip", Clip("FadeOutDone")}},
                 {{"name", "In"}, {"clip", Clip("FadeInDone")}}}}});
        // Both templates share one controller and differ only in name, which is how the tests tell
        // whose copy is live: "Fade(Clone)" or "Wipe(Clone)".
        for (const char* name : {"Fade", "Wipe"}) {
            Write(std::string("prefabs/") + name + ".prefab.json",
                  {{"name", name},
                   {"components",
                    {{{"type", "Transition"}},
                     {{"type", "Animator"},
                      {"controller", "prefabs/Cover.controller.json"},
                      {"updateMode", "UnscaledTime"}}}}});
        }
        oldContent_ = engine::Application::contentPath();
        engine::Application::SetContentPath(content_.string());

        // A failed ASSERT in SetUp leaves it at once and the test body is skipped, so no test runs
        // without its scene and templates.
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("A"));
        engine::GameObject::Create("TransitionManager")->AddComponent<TransitionManager>();
        fade_ = Template("Fade");
        wipe_ = Template("Wipe");
        // Tests overwrite these statics, for example with a null default, so they are set here and
        // not just once for the suite.
        Transition::defaultTransitionPrefab = fade_;
        Transition::overrideTransitionPrefab = nullptr;
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
        engine::Time::SetTimeScale(1.0f);
        engine::Application::SetContentPath(oldContent_);
        std::filesystem::remove_all(content_);
    }

    // Six frames at 60 a second, ending in the given animation event.
    static nlohmann::json Clip(const char* endEvent) {
        return {{"length", 0.1}, {"events", {{{"time", 0.1}, {"function", endEvent}}}}};
    }
    void Write(const std::string& path, const nlohmann::json& json) {
        auto full = content_ / path;
        // The scenes and prefabs folders come into being here, with the first file written to
        // them.
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << json.dump(1);
    }
    static Transition* Template(const std::string& name) {
        auto prefab = engine::AssetDatabase::Load<engine::Prefab>("prefabs/" + name + ".prefab.json");
        // This is the component of the loaded template and not a copy in the scene: Live() is
        // still empty after SetUp.
        return Transition::FromTemplate(prefab);
    }
    static void Frame() { engine::Runtime::Get().RunFrame(1.0f / 60.0f); }
    static std::string Active() { return engine::SceneManager::activeSceneName(); }
    static std::vector<Transition*> Live() { return engine::FindObjectsOfType<Transition>(); }
    static std::string StateOf(Transition* t) {
        auto info = t->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0);
        // The state info is compared by hash, so the names to try have to be listed here; a state
        // missing from the list comes out as "?".
        for (const char* s : {"Idle", "Out", "In"}) {
            if (info.nameHash == engine::AnimatorStringToHash(s)) return s;
        }
        return "?";
    }

    // Runs frames until the active scene changes; returns how many it took (-1: it did not).
    static int FramesUntilSceneChange(engine::Ref<Transition> cover) {
        // Both scenes have a "Marker", and a restart keeps the scene's name, so neither name shows
        // the change. The reference to the old marker does: it turns null when its scene is
        // destroyed.
        engine::Ref<engine::GameObject> marker(engine::GameObject::Find("Marker"));
        for (int i = 1; i <= 60; ++i) {
            Frame();
            if (!marker) return i;
            // The old scene stays live under the cover until "Out" has ended.
            EXPECT_TRUE(cover) << "frame " << i;
            // The EXPECT above does not stop the test, so a cover that is gone must not be passed
            // to StateOf.
            if (cover) {
                EXPECT_EQ(StateOf(cover.get()), "Out") << "frame " << i;
            }
        }
        return -1;
    }
    // Runs frames until no transition is left; returns how many it took (-1: one stayed).
    static int FramesUntilUncovered() {
        // The limit of 60 frames is one second, ten times the length of a clip, so a cover that
        // stays ends in -1 and not in an endless loop.
        for (int i = 1; i <= 60; ++i) {
            Frame();
            if (Live().empty()) return i;
        }
        return -1;
    }

    std::filesystem::path content_;
    std::string oldContent_;
    Transition* fade_ = nullptr;
    Transition* wipe_ = nullptr;
};

TEST_F(TransitionTest, GotoCoversLoadsAndUncoversTheNextScene) {
    struct Case {
        const char* target;
        float timeScale;
    };
    // Restarting goes to the active scene's own name; a paused game changes scenes all the same.
    const Case cases[] = {{"B", 1.0f}, {"A", 1.0f}, {"B", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " at time scale " + std::to_string(c.timeScale));
        // Every case starts from a fresh "A", whatever scene the case before ended in.
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("A"));
        engine::Time::SetTimeScale(c.timeScale);
        Transition::Goto(c.target);
        ASSERT_TRUE(Transition::ST);
        // Transition::ST points to the intro copy after the change, so the outgoing cover needs a
        // reference of its own to be checked later.
        engine::Ref<Transition> cover(Transition::ST.get());
        EXPECT_EQ(cover->gameObject()->name(), "Fade(Clone)");
        EXPECT_EQ(TransitionManager::Instance->preparedScene(), c.target);
        EXPECT_EQ(Active(), "A");

        int out = FramesUntilSceneChange(cover);
        // "Out" lasts 0.1 s, which is 6 frames of 1/60 s; the upper bound leaves three frames to
        // spare.
        EXPECT_GE(out, 6) << "the scene waits for the end of \"Out\"";
        EXPECT_LE(out, 9);
        EXPECT_EQ(Active(), c.target);
        EXPECT_FALSE(cover) << "the old transition went with the old scene";
        ASSERT_EQ(Live().size(), 1u) << "the new scene gets an intro copy";
        Transition* intro = Live()[0];
        EXPECT_EQ(intro->gameObject()->name(), "Fade(Clone)");
        EXPECT_EQ(intro->gameObject()->scene(), engine::SceneManager::GetActiveScene());
        EXPECT_EQ(Transition::ST.get(), intro);
        EXPECT_TRUE(TransitionManager::Instance->preparedScene().empty());
        // This frame lets the intro start "In". It already uses up one of the six, so the count
        // below begins at 5.
        Frame();
        ASSERT_FALSE(Live().empty());
        EXPECT_EQ(StateOf(Live()[0]), "In");
        int in = FramesUntilUncovered();
        EXPECT_GE(in, 5);
        EXPECT_LE(in, 9);
        EXPECT_FALSE(Transition::ST);
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(TransitionTest, AnOverrideServesBothHalvesOfItsSceneChangeOnly) {
    Transition::Goto("B", wipe_);
    EXPECT_EQ(Transition::ST->gameObject()->name(), "Wipe(Clone)");
    ASSERT_GT(FramesUntilSceneChange(Transition::ST.get()), 0);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0]->gameObject()->name(), "Wipe(Clone)");
    // The override is cleared by the time the intro copy exists; a leftover would also serve the
    // plain Goto further down.
    EXPECT_FALSE(Transition::overrideTransitionPrefab);
    ASSERT_GT(FramesUntilUncovered(), 0);

    Transition::Goto("A");
    EXPECT_EQ(Transition::ST->gameObject()->name(), "Fade(Clone)");
    ASSERT_GT(FramesUntilSceneChange(Transition::ST.get()), 0);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0]->gameObject()->name(), "Fade(Clone)");
}

TEST_F(TransitionTest, ASceneLoadedWithoutGotoGetsNoIntro) {
    EXPECT_TRUE(Live().empty()) << "nor does the first scene";
    engine::SceneManager::LoadScene("B");
    Frame();
    EXPECT_EQ(Active(), "B");
    // A late intro would show up within these extra frames.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(Live().empty());
}

TEST_F(TransitionTest, ASameSceneTransitionRunsItsCallbackCoveredAndUncoversTwoFramesLater) {
    int frame = 0;
    int callbackFrame = -1;
    // The lambda runs inside Frame() and reads the loop's counter by reference, so it records the
    // frame it ran in. If that is frame 7, "In" must be seen in frame 9.
    Transition::SameSceneTransition([&] { callbackFrame = frame; }, true);
    engine::Ref<Transition> cover(Transition::ST.get());
    ASSERT_TRUE(cover);
    EXPECT_EQ(StateOf(cover.get()), "Out");
    int inFrame = -1;
    for (frame = 1; frame <= 30 && inFrame < 0 && cover; ++frame) {
        Frame();
        if (cover && StateOf(cover.get()) == "In") inFrame = frame;
    }
    ASSERT_GE(callbackFrame, 6) << "the callback runs once \"Out\" has ended";
    EXPECT_EQ(inFrame, callbackFrame + 2);
    EXPECT_EQ(Active(), "A");
    EXPECT_GT(FramesUntilUncovered(), 0);
}

TEST_F(TransitionTest, WithoutAutoInTheScreenStaysCoveredUntilFadeIn) {
    Transition::FadeIn();  // nothing live: nothing happens
    EXPECT_TRUE(Live().empty());

    bool called = false;
    Transition::SameSceneTransition([&] { called = true; }, false);
    engine::Ref<Transition> cover(Transition::ST.get());
    // Thirty frames are five times the length of "Out", so a cover that uncovers by itself would
    // be seen to leave this state.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(called);
    ASSERT_TRUE(cover);
    EXPECT_EQ(StateOf(cover.get()), "Out");
    Transition::FadeIn();
    EXPECT_GT(FramesUntilUncovered(), 0);
}

TEST_F(TransitionTest, ASceneTheBuildDoesNotHaveUncoversTheCurrentOneAgain) {
    engine::LogCapture log;
    engine::Ref<engine::GameObject> marker(engine::GameObject::Find("Marker"));
    Transition::Goto("Nowhere");
    // There is no scene change to wait for here, so the count runs from Goto to the end of the
    // cover.
    EXPECT_GT(FramesUntilUncovered(), 0);
    EXPECT_TRUE(log.Contains("\"Nowhere\" is not in the build"));
    EXPECT_TRUE(log.Contains("The transition to \"Nowhere\" is cancelled"));
    EXPECT_EQ(Active(), "A");
    EXPECT_TRUE(marker) << "the current scene was never left";
    EXPECT_TRUE(TransitionManager::Instance->preparedScene().empty());

    // A cancelled change must not block the next one, so a valid target is tried with the same
    // manager.
    Transition::Goto("B");
    EXPECT_GT(FramesUntilSceneChange(Transition::ST.get()), 0);
    EXPECT_EQ(Active(), "B");
}

TEST_F(TransitionTest, WithoutADefaultOnlyAnOverrideCanChangeTheScene) {
    Transition::defaultTransitionPrefab = nullptr;
    engine::LogCapture log;
    Transition::Goto("B");
    EXPECT_TRUE(
        log.Contains("No default transition set, use Transition.defaultTransitionPrefab to set a default transition"));
    // Long enough for a complete "Out" and the load after it, had the call started anything.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Active(), "A");
    EXPECT_TRUE(Live().empty());

    Transition::Goto("B", wipe_);
    EXPECT_GT(FramesUntilSceneChange(Transition::ST.get()), 0);
    EXPECT_EQ(Active(), "B");
}

TEST_F(TransitionTest, ANewTransitionReplacesTheLiveOne) {
    // Copies made directly, without Goto, also register as the current transition; the later one
    // takes the place of the earlier, which is gone after the next frame.
    engine::Ref<Transition> first(engine::Instantiate(fade_));
    engine::Ref<Transition> second(engine::Instantiate(wipe_));
    EXPECT_EQ(Transition::ST.get(), second.get());
    Frame();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(StateOf(second.get()), "In") << "a fresh copy uncovers by itself";
}

}  // namespace
