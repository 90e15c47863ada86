/*
 * Checks that scene files become live objects, that faulty ones are refused without touching the
 * current scene, and that a switch of scenes happens at the right moment. LoadSceneNow switches
 * within the call, LoadScene at the end of the frame, and LoadSceneAsync returns an operation the
 * test can hold back and query. The tests step frames between request and check, then look at the
 * active scene's name and at objects found by name. TestService keeps static state, which SetUp
 * clears for each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/scene/SceneManager.h"
#include "support/EngineFixture.h"
#include "support/TestTypes.h"

using namespace engine;

namespace {

class SceneLoadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Scene files name their components by type, and a name that is not registered makes the
        // load fail, so this comes before any load.
        RegisterTestTypes();
        // A layer's number is its position in this list: "Ragdoll" follows seven other entries,
        // which gives the 7 that the first test expects for Other.
        ProjectSettings::SetForTests({{"layers", {"Default", "", "", "", "", "", "", "Ragdoll"}}});
        TestService::Instance = nullptr;
        TestService::created = 0;
    }
};

TEST_F(SceneLoadTest, SceneFileBuildsObjectsFieldsPrefabOverridesAndReferences) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
    EXPECT_EQ(SceneManager::activeSceneName(), "First");
    GameObject* thing = GameObject::Find("Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_NEAR(thing->transform()->position().y, 3.0f, 1e-6f);
    EXPECT_NEAR(thing->transform()->eulerAngles().z, 90.0f, 1e-3f);
    EXPECT_NEAR(thing->transform()->localScale().x, 2.0f, 1e-6f);
    auto* link = thing->GetComponent<Linker>();
    EXPECT_FLOAT_EQ(link->speed, 4.0f);
    EXPECT_EQ(link->laps, 3) << "a field not named keeps the class default";
    // The file names its target by object, and loading turns that into a pointer to the live
    // object of the same scene.
    EXPECT_EQ(link->target.get(), GameObject::Find("Other"));
    EXPECT_EQ(GameObject::Find("Other")->layer(), 7);
    EXPECT_TRUE(GameObject::Find("Other")->CompareTag("Player"));

    GameObject* cart = GameObject::Find("MyCart");
    ASSERT_NE(cart, nullptr) << "the instance takes its overridden name";
    auto* cartLink = cart->GetComponent<Linker>();
    EXPECT_FLOAT_EQ(cartLink->speed, 9.0f) << "override patched the prefab's component";
    // A count of one shows that the override did not add a second Linker beside the prefab's own.
    EXPECT_EQ(cart->GetComponents<Linker>().size(), 1u);
    // A reference inside a prefab must lead to the child of this very instance.
    EXPECT_EQ(cartLink->target.get(), cart->transform()->Find("Wheel")->gameObject());
}

// A message runs from the file through the object's path to component and field, as in Root/Leaf,
// then Linker.speed. Errors that concern the whole file stop after the file name.
TEST_F(SceneLoadTest, BadContentIsRefusedWholeWithFileObjectAndField) {
    struct Case {
        const char* scene;
        const char* message;
    };
    const Case cases[] = {
        {"BadField", "scenes/BadField.scene.json: Root/Leaf: Linker.speed: expected a number, got string"},
        {"BadType", "scenes/BadType.scene.json: Root: NoSuchComponent: unknown component type"},
        {"BadRef", "scenes/BadRef.scene.json: Root: Linker.target: no object \"Nowhere\" in this file"},
        {"UnknownField", "scenes/UnknownField.scene.json: Root: Linker.sped: unknown field"},
        {"NotJson", "scenes/NotJson.scene.json: not valid JSON"},
        {"Missing", "Scene \"Missing\" is not in the build"},
    };
    for (const Case& c : cases) {
        // Each case starts again from a good scene, so one refusal cannot hide the damage of
        // another. The capture begins after this load and so holds just the lines of the refused
        // one.
        ASSERT_TRUE(SceneManager::LoadSceneNow("Second"));
        LogCapture capture;
        EXPECT_FALSE(SceneManager::LoadSceneNow(c.scene)) << c.scene;
        EXPECT_TRUE(capture.Contains(c.message)) << c.scene << ": " << (capture.Lines().empty() ? "" : capture.Lines()[0].text);
        EXPECT_EQ(SceneManager::activeSceneName(), "Second") << "nothing half-loaded: " << c.scene;
        EXPECT_NE(GameObject::Find("Marker"), nullptr);
        EXPECT_EQ(GameObject::Find("Good"), nullptr);
    }
}

TEST_F(SceneLoadTest, ImmediateLoadTakesEffectAtTheEndOfTheFrame) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
    Ref<GameObject> thing(GameObject::Find("Thing"));
    bool seenDuringFrame = false;
    int loaded = 0;
    int token = SceneManager::AddSceneLoadedListener([&](Scene*) { ++loaded; });
    // Queues the switch. The old object is still valid and the old scene still active after the
    // call; the next frame ends with the swap and one call to the listener.
    SceneManager::LoadScene("Second");
    seenDuringFrame = static_cast<bool>(thing);
    EXPECT_EQ(SceneManager::activeSceneName(), "First");
    Frames(1);
    EXPECT_TRUE(seenDuringFrame);
    EXPECT_FALSE(thing) << "the old scene's objects are gone";
    EXPECT_EQ(SceneManager::activeSceneName(), "Second");
    EXPECT_EQ(loaded, 1);
    // The listener refers to a local counter, so it must be gone before the test returns.
    SceneManager::RemoveSceneLoadedListener(token);
}

TEST_F(SceneLoadTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Second"));
    auto op = SceneManager::LoadSceneAsync("First");
    // Set before the first frame runs, since a finished load would otherwise be free to take over.
    op->allowSceneActivation = false;
    // More frames than the load needs, so a progress of 0.9 shows that it is being held and not
    // merely unfinished. Once allowed, it completes within a single frame.
    Frames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Second") << "the old scene stays live while held";
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(SceneManager::activeSceneName(), "First");
}

// A failed load still counts as done, so code that waits for isDone must also ask failed before
// relying on the new scene.
TEST_F(SceneLoadTest, BackgroundLoadOfABadSceneFailsAndTheGameGoesOn) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Second"));
    LogCapture capture;
    auto op = SceneManager::LoadSceneAsync("BadType");
    Frames(3);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(SceneManager::activeSceneName(), "Second");
}

TEST_F(SceneLoadTest, ServiceSurvivesLoadsAndADuplicateDestroysItself) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
    TestService* first = TestService::Instance;
    ASSERT_NE(first, nullptr);
    Ref<TestService> firstRef(first);
    SceneManager::LoadScene("Second");
    // The swap comes at the end of the first frame; the second leaves time for the duplicate's own
    // deferred destruction. Both scenes bring a service, hence two created and one left.
    Frames(2);
    EXPECT_EQ(TestService::created, 2) << "the second scene brought its own copy";
    EXPECT_TRUE(firstRef);
    EXPECT_EQ(TestService::Instance, first);
    EXPECT_EQ(FindObjectsOfType<TestService>().size(), 1u) << "the duplicate removed its object";
    // The survivor lives in a scene of its own, which is why replacing the active scene does not
    // take it along.
    EXPECT_EQ(first->gameObject()->scene(), Runtime::Get().dontDestroyOnLoadScene());
}

}  // namespace
