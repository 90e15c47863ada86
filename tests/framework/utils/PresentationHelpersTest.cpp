/*
 * Checks small presentation components by running real frames: an animation behaviour that
 * destroys its object, a random start phase for loops, and a text that keeps the camera's angle.
 * Animator controllers are built from inline JSON. Objects with an animator are assembled while
 * inactive and switched on by the test once they are complete.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/WorldText.h"
#include "framework/FrameworkTypes.h"
#include "framework/utils/BillboardText.h"
#include "framework/utils/RandomAnimationStartTime.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

class PresentationHelpersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::RegisterRenderTypes();
        engine::RegisterAnimationTypes();
        OrvandiLib::RegisterFrameworkTypes();
        // The render system is shared by all tests in the process, so TearDown has to turn screen
        // drawing on again.
        engine::RenderSystem::Get().SetDrawScreen(false);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::RenderSystem::Get().SetDrawScreen(true);
    }
    static std::shared_ptr<engine::AnimatorController> Controller(const std::string& text) {
        std::vector<std::string> errors;
        auto c = engine::AnimatorController::FromJson(nlohmann::json::parse(text), "test", errors);
        // The message is evaluated only when the check fails, that is when errors has at least one
        // entry, so errors[0] is valid there.
        EXPECT_TRUE(errors.empty()) << errors[0];
        return c;
    }
    static engine::Animator* Animated(const std::string& name, std::shared_ptr<engine::AnimatorController> c) {
        GameObject* go = GameObject::Create(name);
        // Stays inactive on return, so the controller and further components are in place before
        // anything starts. The caller must activate the object, or no animation runs.
        go->SetActive(false);
        auto* a = go->AddComponent<engine::Animator>();
        a->SetController(std::move(c));
        return a;
    }
};

TEST_F(PresentationHelpersTest, DestroyAfterRemovesTheObjectWhenItsStateIsLeft) {
    auto c = Controller(R"({"defaultState": "Blast", "states": [
        {"name": "Blast", "clip": {"length": 0.25, "loop": false}, "behaviours": [{"type": "DestroyAfter"}]},
        {"name": "Done"}],
        "transitions": [{"from": "Blast", "to": "Done", "hasExitTime": true, "exitTime": 1}]})");
    engine::Animator* a = Animated("Explosion", c);
    a->gameObject()->SetActive(true);
    engine::Ref<GameObject> alive(a->gameObject());
    // The clip lasts 0.25 s, or 15 frames. After 10 frames the state is still Blast; after 30 its
    // exit time has passed, the move to Done has left the state and the object is gone. The Ref
    // then tests false, where a raw pointer would dangle.
    Frames(10);
    EXPECT_TRUE(alive) << "still in its state";
    Frames(20);
    EXPECT_FALSE(alive);
}

TEST_F(PresentationHelpersTest, RandomStartTimeStartsEachLoopAtItsOwnPhase) {
    auto c = Controller(R"({"defaultState": "Float", "states": [{"name": "Float", "clip": {"length": 2, "loop": true}}]})");
    engine::Random::InitState(11);
    const float first = engine::Random::value();
    const float second = engine::Random::value();
    // The first two values are drawn in advance and the generator is set back to the same seed, so
    // the components should draw the same values again.
    engine::Random::InitState(11);
    std::vector<engine::Animator*> animators;
    for (const char* name : {"Pickup 1", "Pickup 2"}) {
        engine::Animator* a = Animated(name, c);
        a->gameObject()->AddComponent<OrvandiLib::Utils::RandomAnimationStartTime>()->animationName = "Float";
        animators.push_back(a);
    }
    // The order of activation decides who gets which draw: Pickup 1 the first, Pickup 2 the
    // second.
    for (auto* a : animators) a->gameObject()->SetActive(true);
    Frames(1);
    // One frame of 1/60 s in a clip of 2 s moves the normalised time by about 0.0083, on top of
    // the random start.
    const float step = (1.0f / 60.0f) / 2.0f;
    const float got0 = animators[0]->GetCurrentAnimatorStateInfo(0).normalizedTime;
    const float got1 = animators[1]->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_NEAR(got0, first + step, 1e-3f);
    EXPECT_NEAR(got1, second + step, 1e-3f);
    EXPECT_TRUE(animators[0]->GetCurrentAnimatorStateInfo(0).IsName("Float"));
}

TEST_F(PresentationHelpersTest, RandomStartTimeWithoutAnAnimatorSaysSo) {
    engine::LogCapture log;
    GameObject::Create("Bare")->AddComponent<OrvandiLib::Utils::RandomAnimationStartTime>();
    Frames(1);
    EXPECT_TRUE(log.Contains("RandomAnimationStartTime on Bare: no Animator"));
}

TEST_F(PresentationHelpersTest, BillboardTextTurnsWithTheCameraAndSetsItsLabel) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform()->SetPosition({3, 1, -10});
    cam->transform()->SetRotation(engine::Quaternion::AngleZ(15.0f));
    GameObject* parent = GameObject::Create("Crate");
    // The parent is turned away from the camera on purpose: a label that merely copied the
    // camera's 15 degrees into its local rotation would end up at -55 in the world.
    parent->transform()->SetRotation(engine::Quaternion::AngleZ(-70.0f));
    GameObject* label = GameObject::Create("Label", parent->transform());
    label->transform()->SetLocalPosition({6, 2, 0});
    auto* text = label->AddComponent<engine::WorldText>();
    auto* billboard = label->AddComponent<OrvandiLib::Utils::BillboardText>();
    Frames(1);
    EXPECT_NEAR(label->transform()->eulerAngles().z, 15.0f, 1e-3f);
    billboard->SetText("+100");
    // Checked without running another frame, so SetText has to reach the label at once.
    EXPECT_EQ(text->text, "+100");

    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<OrvandiLib::Utils::BillboardText>()->SetText("ignored");  // no label: nothing happens
    Frames(1);
}

}  // namespace
