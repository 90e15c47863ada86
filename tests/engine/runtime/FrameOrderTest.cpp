/*
 * Checks the order in which a frame calls the lifecycle methods, and when objects are woken,
 * disabled, destroyed and freed. Small behaviours append to two shared lists, Calls for lifecycle
 * calls and Freed for destructors, while the tests drive frames and compare the lists with the
 * expected sequence. The lists outlive a single test, so they are cleared before the part to be
 * measured. Frames of 0.001 s are used where a fixed step would only add noise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A function-local static, so it is built on first use and shared by every behaviour here.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Records every lifecycle call with its object's name.
class Recorder : public Behaviour {
public:
    void Awake() override { Calls().push_back(name() + ".Awake"); }
    void OnEnable() override { Calls().push_back(name() + ".OnEnable"); }
    void Start() override { Calls().push_back(name() + ".Start"); }
    void FixedUpdate() override { Calls().push_back(name() + ".FixedUpdate"); }
    void Update() override { Calls().push_back(name() + ".Update"); }
    void LateUpdate() override { Calls().push_back(name() + ".LateUpdate"); }
    void OnDisable() override { Calls().push_back(name() + ".OnDisable"); }
    void OnDestroy() override { Calls().push_back(name() + ".OnDestroy"); }
};

// Creates a new recorded object during its first Update.
class Maker : public Behaviour {
public:
    // "made" is logged after AddComponent returns, so whatever stands before it in the list
    // happened during creation. The flag keeps later updates from adding more children.
    void Update() override {
        if (made) return;
        made = true;
        GameObject::Create("Child")->AddComponent<Recorder>();
        Calls().push_back("made");
    }
    bool made = false;
};

// Only Start: must never be listed in the Update loop.
class StartOnly : public Behaviour {
public:
    void Start() override { Calls().push_back("StartOnly.Start"); }
};

// Kept apart from Calls so that the order of freeing can be checked separately from the order of
// OnDestroy. The fixture does not clear it; a test that reads it does so itself.
std::vector<std::string>& Freed() {
    static std::vector<std::string> freed;
    return freed;
}

// Says when its object is freed.
class FreeRecorder : public Behaviour {
public:
    // Uses the label copied in Awake because the owning object is itself being torn down at this
    // point. A component that was not woken would log an empty label.
    ~FreeRecorder() override { Freed().push_back(label); }
    void Awake() override { label = name(); }
    std::string label;
};

// Compares the whole entry, so object name and method must both match, as in "A.Update".
int CountOf(const std::string& call) {
    int n = 0;
    for (auto& c : Calls()) n += c == call ? 1 : 0;
    return n;
}

class FrameOrderTest : public EngineTest {
protected:
    // Clears after the base set-up, so calls logged while the previous test was torn down are
    // dropped too.
    void SetUp() override {
        EngineTest::SetUp();
        Calls().clear();
    }
};

// Awake and OnEnable are already logged when AddComponent returns; the frame adds Start, which
// comes before even the first FixedUpdate.
TEST_F(FrameOrderTest, FirstFrameRunsAwakeEnableStartThenTheLoopsInOrder) {
    GameObject::Create("A")->AddComponent<Recorder>();
    Runtime::Get().RunFrame(0.02f);  // exactly one fixed step
    std::vector<std::string> expected = {"A.Awake",  "A.OnEnable",    "A.Start",
                                         "A.FixedUpdate", "A.Update", "A.LateUpdate"};
    EXPECT_EQ(Calls(), expected);
}

TEST_F(FrameOrderTest, FixedStepsPerFrameFollowTheAccumulatedScaledTime) {
    GameObject::Create("A")->AddComponent<Recorder>();
    struct Case {
        float dt;
        float timeScale;
        int fixedSteps;
    };
    // 0.01 s frames reach a 0.02 s step every other frame; 0.05 s frames take 2 then 3 steps (0.1 s in all).
    const Case cases[] = {{0.01f, 1.0f, 0}, {0.01f, 1.0f, 1}, {0.05f, 1.0f, 2}, {0.05f, 1.0f, 3},
                          {0.5f, 0.0f, 0},  {0.02f, 2.0f, 2}};
    // The cases depend on their order, since leftover time carries over. It goes 0.01 (no step),
    // 0.02 (one step, 0 left), 0.05 (two, 0.01 left), 0.06 (three, 0 left), then nothing at scale
    // 0, then 0.02 * 2 = 0.04 (two). Update runs once in each frame, even at scale 0.
    for (const Case& c : cases) {
        Calls().clear();
        Time::SetTimeScale(c.timeScale);
        Runtime::Get().RunFrame(c.dt);
        EXPECT_EQ(CountOf("A.FixedUpdate"), c.fixedSteps) << "dt " << c.dt << " scale " << c.timeScale;
        EXPECT_EQ(CountOf("A.Update"), 1);
    }
}

TEST_F(FrameOrderTest, ObjectMadeDuringUpdateStartsBeforeItsFirstUpdateOnTheNextFrame) {
    GameObject::Create("Maker")->AddComponent<Maker>();
    Frames(1);
    // Awake and OnEnable come at creation, inside the maker's Update; Start waits for the next frame.
    std::vector<std::string> firstFrame = {"Child.Awake", "Child.OnEnable", "made"};
    EXPECT_EQ(Calls(), firstFrame);
    Calls().clear();
    // Too short to complete a fixed step, so the expected list has no FixedUpdate.
    Runtime::Get().RunFrame(0.001f);
    std::vector<std::string> secondFrame = {"Child.Start", "Child.Update", "Child.LateUpdate"};
    EXPECT_EQ(Calls(), secondFrame);
}

TEST_F(FrameOrderTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadNullAfter) {
    GameObject* a = GameObject::Create("A");
    Recorder* r = a->AddComponent<Recorder>();
    Ref<GameObject> ref(a);
    Ref<Recorder> compRef(r);
    Frames(1);
    // Only queues the object: it can still be found, gets one more Update and LateUpdate, and is
    // then disabled and destroyed in that order. References to the object and to its component
    // both turn null.
    Destroy(a);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_EQ(GameObject::Find("A"), a);
    Calls().clear();
    Runtime::Get().RunFrame(0.001f);
    std::vector<std::string> expected = {"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"};
    EXPECT_EQ(Calls(), expected);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

// Many roots and children destroyed in one frame (a crate yard blown up): each is torn down once, in the order
// destroyed, and the ones left keep their order among the scene's roots and their parent's children.
TEST_F(FrameOrderTest, DestroyingManyObjectsInOneFrameKeepsTheRestInOrder) {
    std::vector<GameObject*> roots;
    for (int i = 0; i < 200; ++i) {
        roots.push_back(GameObject::Create("R" + std::to_string(i)));
        roots.back()->AddComponent<Recorder>();
    }
    GameObject* parent = roots[0];
    std::vector<GameObject*> kids;
    for (int i = 0; i < 10; ++i) {
        kids.push_back(GameObject::Create("K" + std::to_string(i), parent->transform()));
        kids.back()->AddComponent<Recorder>();
    }
    Frames(1);
    Calls().clear();
    std::vector<std::string> destroyed;
    // Takes R199, R196 and so on down to R1, 67 roots in all. Counting down makes the order
    // destroyed differ from the order created, so the two cannot be confused. R0 is spared because
    // it is the parent of the kids.
    for (int i = 199; i > 0; i -= 3) {
        Destroy(roots[static_cast<size_t>(i)]);
        destroyed.push_back("R" + std::to_string(i) + ".OnDestroy");
    }
    // Removes K1, K3, K5, K7 and K9 from a parent that stays, leaving gaps between its children.
    for (int i = 1; i < 10; i += 2) {
        Destroy(kids[static_cast<size_t>(i)]);
        destroyed.push_back("K" + std::to_string(i) + ".OnDestroy");
    }
    Frames(1);
    std::vector<std::string> seen;
    for (const auto& c : Calls()) {
        // The suffix is 10 characters long. The size test comes first because the subtraction is
        // unsigned and would wrap on a shorter entry, making compare throw.
        if (c.size() > 10 && c.compare(c.size() - 10, 10, ".OnDestroy") == 0) seen.push_back(c);
    }
    EXPECT_EQ(seen, destroyed) << "once each, in the order destroyed";

    std::vector<std::string> left, expectedLeft;
    for (GameObject* root : Runtime::Get().activeScene()->GetRootGameObjects()) {
        if (root->name()[0] == 'R') left.push_back(root->name());
    }
    for (int i = 0; i < 200; ++i) {
        // Mirrors the destroying loop: i is gone when 199 - i divides by 3. For 196 that is 3, so
        // it is gone; for 198 it is 1, so it stays. 133 roots remain.
        if (i == 0 || (199 - i) % 3 != 0) expectedLeft.push_back("R" + std::to_string(i));
    }
    EXPECT_EQ(left, expectedLeft);
    std::vector<std::string> children;
    for (int i = 0; i < parent->transform()->childCount(); ++i) children.push_back(parent->transform()->GetChild(i)->name());
    EXPECT_EQ(children, (std::vector<std::string>{"K0", "K2", "K4", "K6", "K8"}));
}

// A child destroyed before its parent in the same frame goes on its own, first; the parent's other children go
// with the parent; the roots between are freed in the order destroyed, and the objects left keep their place and
// go normally in a later frame.
TEST_F(FrameOrderTest, AChildDestroyedBeforeItsParentInOneFrameIsTornDownAndFreedOnceInQueueOrder) {
    GameObject* p = GameObject::Create("P");
    GameObject* k0 = GameObject::Create("K0", p->transform());
    GameObject* k1 = GameObject::Create("K1", p->transform());
    GameObject* r = GameObject::Create("R");
    GameObject* s = GameObject::Create("S");
    for (GameObject* go : {p, k0, k1, r, s}) {
        go->AddComponent<Recorder>();
        go->AddComponent<FreeRecorder>();
    }
    // S is left out because it is the one object that survives the first round.
    Ref<GameObject> refs[] = {Ref<GameObject>(p), Ref<GameObject>(k0), Ref<GameObject>(k1), Ref<GameObject>(r)};
    Frames(1);
    Calls().clear();
    Freed().clear();
    // K1 goes first and alone, then R, then P, which takes K0 down before itself. The last call,
    // for K0, must not tear it down a second time, so the expected lists hold each name once.
    Destroy(k1);
    Destroy(r);
    Destroy(p);
    Destroy(k0);  // already going with its parent
    Frames(1);
    std::vector<std::string> destroyed;
    for (const auto& c : Calls()) {
        if (c.size() > 10 && c.compare(c.size() - 10, 10, ".OnDestroy") == 0) destroyed.push_back(c);
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"K1.OnDestroy", "R.OnDestroy", "K0.OnDestroy", "P.OnDestroy"}));
    EXPECT_EQ(Freed(), (std::vector<std::string>{"K1", "R", "K0", "P"}));
    for (const Ref<GameObject>& ref : refs) EXPECT_FALSE(ref);
    // Reads the scene's roots anew on each call, so the same check serves before and after S is
    // destroyed.
    auto rootNames = [] {
        std::vector<std::string> names;
        for (GameObject* root : Runtime::Get().activeScene()->GetRootGameObjects()) names.push_back(root->name());
        return names;
    };
    EXPECT_EQ(rootNames(), (std::vector<std::string>{"S"}));

    Freed().clear();
    Destroy(s);
    Frames(1);
    EXPECT_EQ(Freed(), (std::vector<std::string>{"S"}));
    EXPECT_TRUE(rootNames().empty());
}

TEST_F(FrameOrderTest, DelayedDestroyWaitsForGameTime) {
    GameObject* a = GameObject::Create("A");
    Ref<GameObject> ref(a);
    // The object must outlast 29 frames and be gone after 31; the frame in between is left open,
    // since rounding may shift the end by one.
    Destroy(a, 0.5f);
    Frames(29);
    EXPECT_TRUE(ref);
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(FrameOrderTest, DeactivationDisablesTheHierarchyAndActivationWakesLateObjects) {
    GameObject* parent = GameObject::Create("P");
    parent->AddComponent<Recorder>();
    // Built detached and switched off before it gets its component, so that adding the Recorder
    // does not wake it. The move hands ownership to the parent, after which the child is reached
    // through the parent's transform.
    auto child = std::make_unique<GameObject>("C");
    child->SetActive(false);
    child->AddComponent<Recorder>();
    parent->AdoptDetachedChild(std::move(child));
    Frames(1);
    EXPECT_EQ(CountOf("C.Awake"), 0) << "an inactive object is not woken";
    Calls().clear();
    // Waking happens inside this call: both counts are checked before another frame runs.
    parent->transform()->GetChild(0)->gameObject()->SetActive(true);
    EXPECT_EQ(CountOf("C.Awake"), 1);
    EXPECT_EQ(CountOf("C.OnEnable"), 1);
    Calls().clear();
    // The parent is disabled before its child, and one call covers the whole hierarchy.
    parent->SetActive(false);
    std::vector<std::string> expected = {"P.OnDisable", "C.OnDisable"};
    EXPECT_EQ(Calls(), expected);
    Calls().clear();
    Frames(1);
    EXPECT_TRUE(Calls().empty()) << "inactive objects get no frame calls";
}

TEST_F(FrameOrderTest, DisabledBehaviourIsSkippedAndItsStartWaitsUntilEnabled) {
    GameObject* a = GameObject::Create("A");
    Recorder* r = a->AddComponent<Recorder>();
    // Awake and OnEnable have already run at this point, so the list is cleared after disabling.
    // Start is postponed, not lost: it runs once, in the first frame after the behaviour is
    // enabled again.
    r->SetEnabled(false);
    Calls().clear();
    Frames(2);
    EXPECT_EQ(CountOf("A.Start"), 0);
    EXPECT_EQ(CountOf("A.Update"), 0);
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(CountOf("A.Start"), 1);
    EXPECT_EQ(CountOf("A.Update"), 1);
}

TEST_F(FrameOrderTest, OnlyBehavioursThatOverrideUpdateAreInTheUpdateLoop) {
    GameObject::Create("S")->AddComponent<StartOnly>();
    GameObject::Create("A")->AddComponent<Recorder>();
    Frames(1);
    EXPECT_EQ(CountOf("StartOnly.Start"), 1);
    // Both behaviours are alive, but just the Recorder overrides Update, so the list holds one
    // entry. StartOnly still got its Start.
    EXPECT_EQ(Runtime::Get().updateListSize(), 1u);
}

}  // namespace
