/*
 * Checks that a particle system out of the camera's view rests without simulating, yet holds about
 * what a steadily stepped one would once it is seen again. Resting systems are compared with
 * AlwaysSimulate twins through their step counts, state queries and live particles. Further tests
 * cover particles that fly into view, one-shots that end unseen, and random numbers that stay
 * repeatable and separate from gameplay's. Where the camera stands when a frame runs decides
 * whether a system rests or catches up, so the order of camera moves and Frames calls matters.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleTypes.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace {

// A 40 x 30 screen and a camera of half height 1.5 at the origin: the view runs x -2..2, y -1.5..1.5.
class ParticleCullingTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        RegisterParticleTypes();
        OpenDisplay(40, 30);
        camera_ = MakeCamera(1.5f, Color{0, 0, 0, 1});
    }
    // A steady fountain: 60 a second, living 1 to 2 s, 1 to 3 units a second upwards, under gravity.
    ParticleSystem* MakeFountain(const std::string& name, Vector3 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.simulationSpace = ParticleSimulationSpace::World;
        ps->main.startLifetime = MinMaxCurve(1.0f, 2.0f);
        ps->main.startSpeed = MinMaxCurve(1.0f, 3.0f);
        ps->main.startSize = 0.2f;
        ps->main.gravityModifier = 0.2f;
        ps->emission.rateOverTime = 60.0f;
        return ps;
    }
    // Fixed steps of 1/60 s, so frame counts turn into times: 300 frames are 5 s.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Runtime::Get().RunFrame(1.0f / 60.0f);
    }
    // The box of the live particles' positions.
    static Vector4 Spread(const ParticleSystem& ps) {
        std::vector<Particle> live;
        ps.GetParticles(live);
        // Starts inside out, so that the first particle sets all four sides: x and y hold the
        // minimum, z and w the maximum. With no live particles it stays inside out.
        Vector4 b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Particle& p : live) {
            b.x = std::min(b.x, p.position.x);
            b.y = std::min(b.y, p.position.y);
            b.z = std::max(b.z, p.position.x);
            b.w = std::max(b.w, p.position.y);
        }
        return b;
    }
    // Not owned. After Runtime::Reset the tests make a new camera and set this again.
    Camera* camera_ = nullptr;
};

TEST_F(ParticleCullingTest, AnOffScreenFountainTakesNoStepsAndIsInFullFlowWhenSeenAgain) {
    ParticleSystem* far = MakeFountain("Far", {100, 0, 0});
    // Also out of view, so it differs from the far one in its culling mode and place, not in being
    // seen.
    ParticleSystem* always = MakeFountain("Always", {200, 0, 0});
    always->cullingMode = ParticleCullingMode::AlwaysSimulate;
    ParticleSystem* near = MakeFountain("Near", {0, -1, 0});
    // 5 s is well past the longest life of 2 s, so the fountains have settled: 60 a second times a
    // mean life of 1.5 s is about 90 particles.
    Frames(300);
    EXPECT_EQ(far->simulationSteps(), 0u);
    EXPECT_TRUE(far->isCulled());
    EXPECT_TRUE(far->isPlaying()) << "resting is not stopping";
    EXPECT_EQ(always->simulationSteps(), 300u);
    EXPECT_EQ(near->simulationSteps(), 300u) << "a system in view steps every frame";
    EXPECT_FALSE(near->isCulled());

    // The camera comes to it: one catch-up step, then the frame's own.
    camera_->transform()->SetPosition({100, 0, -10});
    Frames(1);
    EXPECT_EQ(far->simulationSteps(), 2u);
    EXPECT_FALSE(far->isCulled());
    // What a fountain that never stopped looks like: as many particles (about 90), as spread out.
    const int expected = always->particleCount();
    // The systems draw different random numbers, so the counts agree only roughly; 15% of 90 is
    // about 13.
    EXPECT_NEAR(far->particleCount(), expected, expected * 0.15);
    std::vector<Particle> live;
    far->GetParticles(live);
    float youngest = 1e9f, oldest = 0.0f;
    for (const Particle& p : live) {
        // Age is not read directly but follows from the life given at birth less what is left.
        const float age = p.startLifetime - p.remainingLifetime;
        youngest = std::min(youngest, age);
        oldest = std::max(oldest, age);
        EXPECT_GT(p.remainingLifetime, 0.0f);
    }
    // Emission has to run right up to the present: at 60 a second the newest particle should be
    // far younger than 0.1 s.
    EXPECT_LT(youngest, 0.1f);
    EXPECT_GT(oldest, 1.0f) << "the particles of the last second and more are there, not a fresh start";
    Vector4 got = Spread(*far), want = Spread(*always);
    EXPECT_NEAR(got.w - got.y, want.w - want.y, (want.w - want.y) * 0.2f) << "as high a plume";
    EXPECT_NEAR(got.z - got.x, want.z - want.x, (want.z - want.x) * 0.2f) << "as wide a plume";
}

TEST_F(ParticleCullingTest, CaughtUpSystemsHoldWhatOnesSteppedAllAlongHold) {
    struct Case {
        const char* what;
        ParticleSimulationSpace space;
        bool loop;
        float duration, delay, rate, life;
        std::vector<ParticleBurst> bursts;
        int frames;  // off screen before the camera comes
    };
    // The frame counts pick telling moments. 618 frames are 10.3 s, when the bursts of seconds 9
    // and 10 are both still alive with a life of 1.5 s. The one-shots emit for 3 s and their last
    // particles die at about 4 s, so 200 frames (3.3 s) fall between the two and 300 (5 s) after
    // both.
    const Case cases[] = {
        {"steady rate", ParticleSimulationSpace::World, true, 5, 0, 30, 1, {}, 620},
        {"a burst every cycle", ParticleSimulationSpace::World, true, 1, 0, 0, 1.5f, {{0.0f, 20, 1, 0.0f, 1.0f}}, 618},
        {"bursts repeated within the cycle", ParticleSimulationSpace::Local, true, 2, 0, 0, 1.2f,
         {{0.25f, 6, 3, 0.25f, 1.0f}}, 630},
        {"local, after a delay", ParticleSimulationSpace::Local, true, 5, 0.5f, 20, 2, {}, 400},
        {"a one-shot coming to its end", ParticleSimulationSpace::World, false, 3, 0, 20, 1, {}, 200},
        {"a one-shot long over", ParticleSimulationSpace::World, false, 3, 0, 20, 1, {}, 300},
    };
    for (const Case& c : cases) {
        // Clears the previous case's objects, its camera included, so the display and the camera
        // have to be set up again.
        Runtime::Get().Reset();
        OpenDisplay(40, 30);
        camera_ = MakeCamera(1.5f, Color{0, 0, 0, 1});
        ParticleSystem* rested = MakeFountain("Rested", {100, 0, 0});
        // Same place and settings as the rested one; only the culling mode set below differs.
        ParticleSystem* stepped = MakeFountain("Stepped", {100, 0, 0});
        stepped->cullingMode = ParticleCullingMode::AlwaysSimulate;
        for (ParticleSystem* ps : {rested, stepped}) {
            ps->main.simulationSpace = c.space;
            ps->main.loop = c.loop;
            ps->main.duration = c.duration;
            ps->main.startDelay = c.delay;
            ps->main.startLifetime = c.life;
            ps->emission.rateOverTime = c.rate;
            ps->emission.bursts = c.bursts;
            ps->Stop();
            ps->Play();  // the delay as set here
        }
        Frames(c.frames);
        // These are asked before the camera comes, so the resting system has to answer correctly
        // without having simulated a step.
        EXPECT_EQ(rested->simulationSteps(), 0u) << c.what;
        EXPECT_EQ(rested->isEmitting(), stepped->isEmitting()) << c.what;
        EXPECT_EQ(rested->IsAlive(), stepped->IsAlive()) << c.what;
        camera_->transform()->SetPosition({100, 0, -10});
        Frames(1);
        const int want = stepped->particleCount();
        // Allows 10%, but at least two particles, so that small or zero counts are not held to an
        // exact match: 30 expected allows 3.
        EXPECT_NEAR(rested->particleCount(), want, std::max(2.0, want * 0.1)) << c.what;
    }
}

TEST_F(ParticleCullingTest, ParticlesFlyingIntoViewFromAnOffScreenEmitterAreDrawn) {
    // The emitter is 6 units right of the view; its particles head left at 8 units a second.
    ParticleSystem* ps = MakeFountain("Thrower", {8, 0, 0});
    ps->gameObject()->transform()->SetEulerAngles({0, 0, 90});  // local +y points to -x
    ps->sprite = SolidSprite(Color{1, 0, 0, 1});
    ps->main.startSize = 0.5f;
    ps->main.startSpeed = 8.0f;
    ps->main.startLifetime = 2.0f;
    ps->main.gravityModifier = 0.0f;
    // Without a shape the particles leave from a single point along the turned axis, so the stream
    // passes through the middle of the screen.
    ps->shape.enabled = false;
    // 1.5 s at 8 units a second is 12 units, so the first particles have gone from x = 8 to -4,
    // right across the view, and the centre pixel is covered.
    Frames(90);
    EXPECT_FALSE(ps->isCulled()) << "what it throws can reach the view";
    EXPECT_TRUE(Near(Screenshot().At(20, 15), Color{1, 0, 0, 1})) << Str(Screenshot().At(20, 15));
}

TEST_F(ParticleCullingTest, AOneShotThatEndsOffScreenStopsAndIsNoLongerAlive) {
    GameObject* go = GameObject::Create("Blast");
    go->transform()->SetPosition({-50, 0, 0});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 1.0f;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, 30, 1, 0.0f, 1.0f}};
    Frames(1);  // went off screen before its first step
    EXPECT_TRUE(ps->IsAlive());
    // 41 frames are about 0.68 s, past the 0.5 s cycle but within the 1 s life of the burst.
    Frames(40);
    EXPECT_FALSE(ps->isEmitting()) << "its cycle ended at 0.5 s";
    EXPECT_TRUE(ps->IsAlive()) << "what it burst lives 1 s";
    // 101 frames are about 1.7 s, so the burst has died as well.
    Frames(60);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_TRUE(ps->isStopped());
    // The whole course, from burst to stop, was worked out without a single step.
    EXPECT_EQ(ps->simulationSteps(), 0u);

    // One seen for a while, then left behind with live particles: those die off screen too.
    Runtime::Get().Reset();
    OpenDisplay(40, 30);
    camera_ = MakeCamera(1.5f, Color{0, 0, 0, 1});
    GameObject* go2 = GameObject::Create("Blast");
    auto* seen = go2->AddComponent<ParticleSystem>();
    seen->main.loop = false;
    seen->main.duration = 0.5f;
    seen->main.startLifetime = 1.0f;
    // Without speed the particles stay around the origin, in view until the camera leaves.
    seen->main.startSpeed = 0.0f;
    seen->emission.rateOverTime = 0.0f;
    seen->emission.bursts = {{0.0f, 30, 1, 0.0f, 1.0f}};
    Frames(10);
    EXPECT_EQ(seen->particleCount(), 30);
    camera_->transform()->SetPosition({100, 0, -10});
    // 40 frames are about 0.67 s, so the particles are out of view but still within their 1 s
    // life. The next 30 bring it to about 1.17 s.
    Frames(30);
    EXPECT_TRUE(seen->isCulled());
    EXPECT_TRUE(seen->IsAlive());
    Frames(30);
    EXPECT_FALSE(seen->IsAlive()) << "1 s after the burst its particles are dead, seen or not";
}

TEST_F(ParticleCullingTest, ParticlesNeverDrawFromTheSharedGenerator) {
    Random::InitState(3);
    const auto before = Random::GetState();
    ParticleSystem* seen = MakeFountain("Seen", {0, 0, 0});
    ParticleSystem* unseen = MakeFountain("Unseen", {50, 0, 0});
    for (ParticleSystem* ps : {seen, unseen}) ps->emission.bursts = {{0.2f, 10, 3, 0.1f, 0.5f}};
    Frames(90);
    // Brings the resting fountain into view, so its catch-up is covered by the check as well as
    // ordinary stepping.
    camera_->transform()->SetPosition({50, 0, -10});
    Frames(30);
    // Makes sure plenty was emitted; without particles the unchanged state below would prove
    // nothing.
    EXPECT_GT(seen->particleCount() + unseen->particleCount(), 100);
    EXPECT_EQ(Random::GetState(), before) << "what gameplay draws must not depend on what particles are seen";
}

TEST_F(ParticleCullingTest, TwoIdenticalRunsGiveTheSameParticlesAndInstancesDiffer) {
    // The camera sweeps past three fountains, so each rests, catches up and steps.
    auto run = [this]() {
        Runtime::Get().Reset();
        OpenDisplay(40, 30);
        Camera* cam = MakeCamera(1.5f, Color{0, 0, 0, 1});
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 3; ++i) systems.push_back(MakeFountain("Fountain", {10.0f * i, 0, 0}));
        for (int f = 0; f < 180; ++f) {
            // At 0.2 units a frame the camera is centred on the fountains at frames 0, 50 and 100,
            // and ends at 35.8, past the last one.
            cam->transform()->SetPosition({f * 0.2f, 0, -10});
            Frames(1);
        }
        // The particles are copied out because the next run resets the runtime and with it these
        // systems.
        std::vector<std::vector<Particle>> out(systems.size());
        for (size_t i = 0; i < systems.size(); ++i) systems[i]->GetParticles(out[i]);
        return out;
    };
    auto a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "fountain " << i;
        ASSERT_FALSE(a[i].empty());
        // Compared exactly and not within a tolerance: the same run has to give the same values,
        // in the same order.
        for (size_t k = 0; k < a[i].size(); ++k) {
            EXPECT_EQ(a[i][k].position, b[i][k].position);
            EXPECT_EQ(a[i][k].startLifetime, b[i][k].startLifetime);
        }
    }
    // Same name, different places: different streams.
    EXPECT_NE(a[1][0].startLifetime, a[2][0].startLifetime);
}

}  // namespace
