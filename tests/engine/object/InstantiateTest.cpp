/*
 * Checks what Instantiate copies and where the copy's references lead. References to something
 * inside the copied hierarchy are redirected to its counterpart in the copy, and those to outside
 * objects are kept. The cases cover a prefab, a live object, a component used as template, and a
 * template that is not in the scene.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "support/EngineFixture.h"
#include "support/TestTypes.h"

using namespace engine;

namespace {

// Counts in a static, so wake-ups can be seen without a pointer to the copy; a test has to zero it
// first.
struct Waker : public Behaviour {
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

class InstantiateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterTestTypes();
    }
};

TEST_F(InstantiateTest, PrefabCopyRemapsInnerReferencesAndKeepsFields) {
    auto prefab = AssetDatabase::Load<Prefab>("prefabs/Cart.prefab.json");
    ASSERT_TRUE(prefab && prefab->root());
    // The position and rotation given here are applied to the copy's root; children follow through
    // their local offsets.
    GameObject* copy = Instantiate(prefab->root(), Vector3(3, 4, 0), Quaternion::AngleZ(30));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Cart(Clone)");
    EXPECT_NEAR(copy->transform()->position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(copy->transform()->eulerAngles().z, 30.0f, 1e-3f);

    auto* root = copy->GetComponent<Linker>();
    GameObject* wheel = copy->transform()->Find("Wheel")->gameObject();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->target.get(), wheel) << "points into the copy, not the template";
    EXPECT_EQ(root->wheel.get(), wheel->GetComponent<Linker>());
    EXPECT_FLOAT_EQ(wheel->GetComponent<Linker>()->speed, 2.5f);
    // The child keeps its local offset under the moved, rotated parent.
    EXPECT_NEAR(wheel->transform()->localPosition().x, 1.0f, 1e-5f);
    EXPECT_NE(copy->transform()->Find("Body/Seat"), nullptr);
}

TEST_F(InstantiateTest, ReferencesOutsideTheCopiedHierarchyStay) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* original = GameObject::Create("Original");
    auto* link = original->AddComponent<Linker>();
    link->target = outside;
    // Set up so that one component holds both kinds of reference, outward and to itself.
    link->wheel = link;  // inside: must point at the copy's own component
    link->speed = 7;
    link->records = {{5, "five"}};
    GameObject* copy = Instantiate(original);
    auto* copied = copy->GetComponent<Linker>();
    EXPECT_EQ(copied->target.get(), outside);
    EXPECT_EQ(copied->wheel.get(), copied);
    EXPECT_FLOAT_EQ(copied->speed, 7);
    ASSERT_EQ(copied->records.size(), 1u);
    EXPECT_EQ(copied->records[0].label, "five");
}

TEST_F(InstantiateTest, CopiedComponentTemplateReturnsTheCopysComponent) {
    GameObject* original = GameObject::Create("Original");
    original->AddComponent<Linker>()->laps = 11;
    // The whole object is copied, but the result is the copy's component of the same type, not its
    // GameObject.
    Linker* copy = Instantiate(original->GetComponent<Linker>());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original->GetComponent<Linker>());
    EXPECT_EQ(copy->laps, 11);
}

TEST_F(InstantiateTest, TemplatesNeverWakeButCopiesDo) {
    RegisterType<Waker>("Waker");
    Waker::awakes = 0;
    // Made directly and not through GameObject::Create, and owned by this pointer, it stays a mere
    // template: adding a component does not wake it.
    auto root = std::make_unique<GameObject>("Template");
    root->AddComponent<Waker>();
    EXPECT_EQ(Waker::awakes, 0);
    Instantiate(root.get());
    EXPECT_EQ(Waker::awakes, 1);
}

}  // namespace
