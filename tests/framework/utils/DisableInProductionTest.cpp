/*
 * Runs the same small scene as a debug build and as a release build, and checks that the panel and
 * its child survive only in the debug one. The child's counter shows whether it got an update
 * before the panel was switched off.
 */
#include "framework/utils/DisableInProduction.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace {

class FrameCounter : public engine::Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

TEST(DisableInProduction, DebugObjectsAreGoneFromReleaseBuildsFromTheirFirstFrame) {
    const bool wasDebug = engine::Application::isDebugBuild();
    for (bool debug : {true, false}) {
        engine::Runtime::Get().Reset();
        engine::Runtime::Get().CreateEmptyScene("Level");
        engine::Application::SetDebugBuild(debug);
        // Built inactive and then switched on, as a scene wakes its objects.
        engine::GameObject* gizmo = engine::GameObject::Create("DebugPanel");
        gizmo->SetActive(false);
        engine::GameObject* child = engine::GameObject::Create("Readout", gizmo->transform());
        auto* counter = child->AddComponent<FrameCounter>();
        gizmo->AddComponent<OrvandiLib::Utils::DisableInProduction>();
        gizmo->SetActive(true);
        engine::Runtime::Get().RunFrame(1.0f / 60.0f);

        EXPECT_EQ(gizmo->activeSelf(), debug);
        EXPECT_EQ(child->activeInHierarchy(), debug);
        // Zero is the strict part: in a release build the child must not run even once.
        EXPECT_EQ(counter->updates, debug ? 1 : 0);
    }
    engine::Runtime::Get().Reset();
    // The debug flag outlives the scene, so the value found at the start is put back for later
    // tests.
    engine::Application::SetDebugBuild(wasDebug);
}

}  // namespace
