/*
 * Runs the particle helper components against real particle systems: one that pulls particles to a
 * point, one that starts and stops systems by index, and one that removes an effect once it has
 * ended. MakeSystem gives a system that emits nothing by itself, and Place puts particles with a
 * known velocity into it, so results can be worked out by hand. The removal tests configure their
 * own short effects and watch them through engine::Ref, which turns false once the object is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "framework/particle/ParticleActions.h"
#include "framework/particle/ParticleAttractor.h"
#include "framework/particle/ParticleSystemAutoDestroy.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::Particle;
using engine::ParticleSystem;
using engine::Vector3;

namespace {

class ParticleComponentsTest : public EngineTest {
protected:
    // The render and particle types are registered before any test makes a component. Drawing is
    // off because these tests look only at particle data and object state.
    void SetUp() override {
        EngineTest::SetUp();
        engine::RegisterRenderTypes();
        engine::RegisterParticleTypes();
        engine::RenderSystem::Get().SetDrawScreen(false);
    }
    // The render system is one shared object, so drawing is switched back on for whatever test
    // runs next.
    void TearDown() override {
        EngineTest::TearDown();
        engine::RenderSystem::Get().SetDrawScreen(true);
    }
    // A quiet system: nothing emitted unless asked, world space, no gravity.
    static ParticleSystem* MakeSystem(const std::string& name, engine::Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        // Kept inactive while it is configured, so playOnAwake is already false when the system
        // first becomes active.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.simulationSpace = engine::ParticleSimulationSpace::World;
        ps->main.startLifetime = 5.0f;
        ps->main.startSpeed = 0.0f;
        ps->emission.rateOverTime = 20.0f;
        go->SetActive(true);
        return ps;
    }
    // Replaces the system's particles with one per position. Each starts at velocity (0, 3, 0),
    // across the pull of an attractor on the x axis, so a blend shows in both x and y.
    static void Place(ParticleSystem* ps, std::vector<Vector3> at) {
        std::vector<Particle> ps_(at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            ps_[i].position = at[i];
            ps_[i].velocity = {0, 3, 0};
            ps_[i].startLifetime = ps_[i].remainingLifetime = 5.0f;
        }
        ps->SetParticles(ps_);
    }
};

TEST_F(ParticleComponentsTest, AttractorAtFullBlendSetsTheTargetVelocityAtAnyFrameRate) {
    // At a blend of 1 the old velocity must be gone after one frame, however long the frame is.
    // The new one is the direction to the magnet times 10: (10, 0) from the origin, and (0, -10)
    // from (10, 4), straight above it.
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.1f}) {
        ParticleSystem* ps = MakeSystem("Sparks");
        GameObject* a = GameObject::Create("Magnet");
        a->transform()->SetPosition({10, 0, 0});
        auto* attractor = a->AddComponent<OrvandiLib::Particle::ParticleAttractor>();
        attractor->affectedParticles = {ps};
        attractor->lerpFactor = 1.0f;
        attractor->speed = 10.0f;
        Place(ps, {{0, 0, 0}, {10, 4, 0}});
        Frames(1, dt);
        std::vector<Particle> out;
        ASSERT_EQ(ps->GetParticles(out), 2);
        EXPECT_NEAR(out[0].velocity.x, 10.0f, 1e-4f) << dt;
        EXPECT_NEAR(out[0].velocity.y, 0.0f, 1e-4f) << dt;
        EXPECT_NEAR(out[1].velocity.x, 0.0f, 1e-4f) << dt;
        EXPECT_NEAR(out[1].velocity.y, -10.0f, 1e-4f) << dt;
        // The life left is at most the way left; the system sits 10 from the attractor.
        EXPECT_LE(out[1].remainingLifetime, 4.0f);
        EXPECT_FLOAT_EQ(out[0].startLifetime, 10.0f);
        // Both objects go before the next frame length, so an old magnet can't pull on the new
        // system.
        engine::DestroyImmediate(ps->gameObject());
        engine::DestroyImmediate(a);
    }
}

TEST_F(ParticleComponentsTest, AttractorBlendsOnUnscaledTimeAndReportsArrivals) {
    ParticleSystem* ps = MakeSystem("Sparks");
    GameObject* a = GameObject::Create("Magnet");
    a->transform()->SetPosition({10, 0, 0});
    auto* attractor = a->AddComponent<OrvandiLib::Particle::ParticleAttractor>();
    // Speed and blend stay at the component's defaults, which the expected velocities below rest
    // on.
    attractor->affectedParticles = {ps};
    int arrived = 0;
    attractor->OnParticleDestroyed.AddListener([&] { ++arrived; });
    // The first particle is 10 away and only gets pulled. The second is 0.005 from the magnet and
    // counts as arrived.
    Place(ps, {{0, 0, 0}, {10.005f, 0, 0}});
    // With scaled time this frame would have no length and the velocity would stay at (0, 3).
    engine::Time::SetTimeScale(0.0f);
    Frames(1);
    engine::Time::SetTimeScale(1.0f);
    std::vector<Particle> out;
    ps->GetParticles(out);
    // At least one, since the count doesn't matter here: the particle that was far away is the one
    // being measured.
    ASSERT_GE(out.size(), 1u);
    // A tenth of the way from (0, 3) to (10, 0) in one 1/60 s frame, paused or not.
    EXPECT_NEAR(out[0].velocity.x, 1.0f, 1e-4f);
    // Nine tenths of the old velocity stay: 0.9 * 3 + 0.1 * 0 = 2.7.
    EXPECT_NEAR(out[0].velocity.y, 2.7f, 1e-4f);
    EXPECT_EQ(arrived, 1);
}

TEST_F(ParticleComponentsTest, StoppingWithAParentHidesTheParticlesAtOnce) {
    GameObject* parent = GameObject::Create("Flames");
    ParticleSystem* ps = MakeSystem("Fire", parent->transform());
    GameObject* host = GameObject::Create("Ring");
    auto* actions = host->AddComponent<OrvandiLib::Particle::ParticleActions>();
    // The number passed to StartParticles and StopParticles is an index into this list.
    actions->psTarget = {ps};
    actions->particlesParent = parent;
    actions->StartParticles(0);
    // Ten frames at 20 particles a second emit about three, enough for the count to be above zero.
    Frames(10);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_GT(ps->particleCount(), 0);
    actions->StopParticles(0);
    EXPECT_FALSE(parent->activeSelf());
    // The system itself wasn't switched off. It is inactive because its parent is.
    EXPECT_FALSE(ps->isActiveAndEnabled()) << "not drawn any more";
    EXPECT_FALSE(ps->isEmitting());
    // Starting has to switch the parent back on as well, since a system under an inactive parent
    // can't emit.
    actions->StartParticles(0);
    EXPECT_TRUE(parent->activeSelf());
    EXPECT_TRUE(ps->isEmitting());

    // Without a parent only emission stops: the particles out there live on.
    actions->particlesParent = nullptr;
    // Makes sure particles are out before the stop. They live 5 seconds, so none can run out
    // before the checks.
    Frames(5);
    actions->StopParticles(0);
    Frames(1);
    EXPECT_TRUE(ps->isActiveAndEnabled());
    EXPECT_GT(ps->particleCount(), 0);
}

TEST_F(ParticleComponentsTest, ActionsOutsideTheListAreReportedNotRun) {
    engine::LogCapture log;
    GameObject* host = GameObject::Create("Ring");
    auto* actions = host->AddComponent<OrvandiLib::Particle::ParticleActions>();
    actions->psTarget = {MakeSystem("Fire")};
    // The list holds one system, so 1 is the first index past its end and -1 lies below its start.
    // Each call must log an error of its own and leave the list unread.
    actions->StartParticles(1);
    actions->StopParticles(-1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("ParticleActions.StartParticles on Ring: id 1 is outside psTarget (1 systems)"));
}

TEST_F(ParticleComponentsTest, AutoDestroyRemovesAFinishedEffectOnly) {
    GameObject* burst = GameObject::Create("Burst");
    burst->SetActive(false);
    auto* ps = burst->AddComponent<ParticleSystem>();
    // A looping system would keep emitting, so there would be no end for the component to wait
    // for.
    ps->main.loop = false;
    ps->main.duration = 0.2f;
    ps->main.startLifetime = 0.3f;
    ps->emission.rateOverTime = 30.0f;
    burst->AddComponent<OrvandiLib::Particle::ParticleSystemAutoDestroy>();
    burst->SetActive(true);
    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<OrvandiLib::Particle::ParticleSystemAutoDestroy>();
    // Refs and not plain pointers, because the checks below come after one of the objects has been
    // destroyed.
    engine::Ref<GameObject> burstRef(burst), bareRef(bare);
    // Ten frames are about 0.17 s, still inside the 0.2 s of emission.
    Frames(10);  // still emitting
    EXPECT_TRUE(burstRef);
    Frames(40);  // 0.2 s of emission and 0.3 s of life are over
    EXPECT_FALSE(burstRef);
    EXPECT_TRUE(bareRef) << "an object without a system is never removed";
}

TEST_F(ParticleComponentsTest, AutoDestroyRemovesAnEffectThatFinishesWhereNoCameraLooks) {
    // Gives the camera a small view, so that an effect 500 units away lies well outside it.
    engine::Screen::SetSizeForTests(40, 30);
    GameObject* eye = GameObject::Create("Camera");
    eye->AddComponent<engine::Camera>();  // sees a few units about the origin
    GameObject* burst = GameObject::Create("Burst");
    burst->transform()->SetPosition({500, 0, 0});
    burst->SetActive(false);
    auto* ps = burst->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.2f;
    ps->main.startLifetime = 0.3f;
    ps->emission.bursts = {{0.0f, 25, 1, 0.0f, 1.0f}};
    ps->emission.rateOverTime = 30.0f;
    burst->AddComponent<OrvandiLib::Particle::ParticleSystemAutoDestroy>();
    burst->SetActive(true);
    engine::Ref<GameObject> burstRef(burst);
    Frames(10);
    EXPECT_TRUE(burstRef);
    // Without this the test could pass with the effect in view and would only repeat the one
    // before it.
    EXPECT_TRUE(ps->isCulled());
    Frames(40);
    EXPECT_FALSE(burstRef) << "resting off screen, it still ends and goes";
    // The screen size is shared by the whole process. Only non-fatal checks come before this line,
    // so a failed one doesn't skip it.
    engine::Screen::SetSizeForTests(0, 0);
}

}  // namespace
