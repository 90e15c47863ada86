/*
 * Checks reflected fields, events and data assets end to end. Values go from a live component
 * through WriteFields into JSON, and back through ReadFields into a second component. The registry
 * lookups by name depend on the fixture having registered the test types first. Failures are
 * collected as text in a LoadContext, which the tests inspect.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "support/EngineFixture.h"
#include "support/TestTypes.h"

using namespace engine;

namespace {

class ReflectionTest : public EngineTest {
protected:
    // Two tests dereference TypeRegistry::Find("Linker") unchecked, so the types must be
    // registered before a test body runs.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterTestTypes();
    }
};

TEST_F(ReflectionTest, EveryFieldKindSurvivesAWriteReadRoundTrip) {
    GameObject* go = GameObject::Create("Src");
    auto* a = go->AddComponent<Linker>();
    a->speed = 2.25f;
    a->laps = -4;
    a->armed = true;
    a->label = "Só no Grau!";
    a->offset = {3, 4};
    a->where = {1, 2, 3};
    a->tint = {0.25f, 0.5f, 0.75f, 0.5f};
    a->mode = TestMode::Wild;
    a->numbers = {7, 8, 9};
    a->weights = {1, 2, 3};
    a->record = {42, "answer"};
    a->records = {{1, "a"}, {2, "b"}};
    const TypeInfo& type = *TypeRegistry::Find("Linker");
    nlohmann::json dumped = WriteFields(type, static_cast<Object*>(a));
    EXPECT_EQ(dumped["mode"], "Wild") << "enums are written by name";

    auto* b = GameObject::Create("Dst")->AddComponent<Linker>();
    LoadContext ctx;
    // With both keys erased, b keeps its defaults for them. The test never sets them on a either,
    // so the two dumps can still agree.
    dumped.erase("target");  // references resolve against a file, not here
    dumped.erase("wheel");
    ASSERT_TRUE(ReadFields(type, static_cast<Object*>(b), dumped, ctx)) << (ctx.errors.empty() ? "" : ctx.errors[0]);
    EXPECT_EQ(WriteFields(type, static_cast<Object*>(b)).dump(), WriteFields(type, static_cast<Object*>(a)).dump());
}

TEST_F(ReflectionTest, WrongKindsAreRejectedWithTheFieldNamed) {
    struct Case {
        nlohmann::json json;
        const char* message;
    };
    // Each json holds one key, so the first error comes from that field. A brace list becomes an
    // object when its elements are all pairs starting with a string; {1, 2, 3, 4} becomes an
    // array.
    const Case cases[] = {
        {{{"laps", 1.5}}, "Linker.laps: expected a whole number"},
        {{{"armed", "yes"}}, "Linker.armed: expected true or false"},
        {{{"mode", "Crazy"}}, "Linker.mode: unknown value \"Crazy\" (one of: Slow, Fast, Wild)"},
        {{{"numbers", {1, "two"}}}, "Linker.numbers[1]: expected a number"},
        {{{"weights", {1, 2, 3, 4}}}, "Linker.weights: expected at most 3 elements"},
        {{{"tint", "#12345"}}, "Linker.tint: expected a colour"},
        {{{"record", {{"count", "x"}}}}, "Linker.count: expected a number"},
        {{{"offset", {1}}}, "Linker.offset: expected vector"},
    };
    for (const Case& c : cases) {
        auto* l = GameObject::Create("X")->AddComponent<Linker>();
        LoadContext ctx;
        ctx.file = "f.json";
        ctx.objectPath = "X";
        EXPECT_FALSE(ReadFields(*TypeRegistry::Find("Linker"), static_cast<Object*>(l), c.json, ctx)) << c.json.dump();
        ASSERT_FALSE(ctx.errors.empty());
        EXPECT_NE(ctx.errors[0].find(c.message), std::string::npos) << ctx.errors[0];
        // Searching backwards from position 0 can match only at the start, so this demands the
        // file and object path as a prefix.
        EXPECT_EQ(ctx.errors[0].rfind("f.json: X: ", 0), 0u) << ctx.errors[0];
    }
}

TEST_F(ReflectionTest, EditorEventCallsMethodsByNameWithArguments) {
    GameObject* go = GameObject::Create("Target");
    auto* target = go->AddComponent<Linker>();
    Linker source;
    source.onFire.calls.push_back({Ref<Object>(target), "Fire", {}});
    // This call names the GameObject, yet the laps checked below belong to its Linker, so the
    // method has to be found through the object's components.
    source.onFire.calls.push_back({Ref<Object>(go), "AddLaps", MethodArg{4}});
    int listened = 0;
    source.onFire.AddListener([&] { ++listened; });
    source.onFire.Invoke();
    EXPECT_EQ(target->fired, 1);
    EXPECT_EQ(target->laps, 7);
    EXPECT_EQ(listened, 1);
    // A frame passes before the event fires again. The raw pointers must not be read from here on,
    // so only the listener count is checked.
    Destroy(go);
    Frames(1);
    source.onFire.Invoke();  // the target is gone: nothing happens, nothing crashes
    EXPECT_EQ(listened, 2);
}

TEST_F(ReflectionTest, DataAssetsLoadOnceAndAreShared) {
    auto a = Resources::Load<TuningAsset>("Tuning");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->gravity, 12.5f);
    EXPECT_EQ(a->mode, TestMode::Fast);
    EXPECT_EQ(a->names, (std::vector<std::string>{"a", "b"}));
    // Equal pointers, not just equal values, show that the second load gave back the same asset.
    EXPECT_EQ(Resources::Load<TuningAsset>("Tuning").get(), a.get());
    EXPECT_EQ(Resources::Load<TuningAsset>("Missing"), nullptr);
}

}  // namespace
