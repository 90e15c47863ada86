/*
 * Runs particle systems through the engine's runtime and checks how many particles exist, where
 * they are and how they look. Most tests take a system whose own emission, speed and ageing are
 * neutralised, switch on the one module under test, advance it by whole frames or by a direct
 * Simulate call, and then read the count or copy the particles out with GetParticles. One test
 * reads pixels from a small rendered display and another builds its system from scene JSON. The
 * runtime and the random generator are shared global state, so a test that needs a second fresh
 * start must reset them before it creates its objects.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/core/Random.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace {

class ParticleTest : public RenderTest {
protected:
    // The seed is fixed before each test so that random draws, such as birth positions within a
    // shape, repeat from run to run.
    void SetUp() override {
        RenderTest::SetUp();
        RegisterParticleTypes();
        Random::InitState(7);
    }
    // A system that only emits what a test asks for, with particles that outlive the test.
    ParticleSystem* MakeSystem(const std::string& name = "Fx", Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        auto* ps = go->AddComponent<ParticleSystem>();
        // No test simulates anywhere near 100 s, so a count shows everything emitted so far unless
        // the test shortens the lifetime. With zero speed a particle stays at its birth point
        // until gravity or a written velocity moves it.
        ps->main.startLifetime = 100.0f;
        ps->main.startSpeed = 0.0f;
        ps->emission.rateOverTime = 0.0f;
        return ps;
    }
    // With the default step, 60 calls make one simulated second, which is how the frame counts in
    // the tests are to be read.
    static void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Runtime::Get().RunFrame(dt);
    }
};

TEST_F(ParticleTest, RateOverTimeEmitsThatManyPerSecond) {
    struct Case {
        float rate;
        float seconds;
        int expected;
    };
    // At 0.5 per second a frame earns only 1/120 of a particle, so the single one expected after
    // 120 frames appears only if fractions carry over from frame to frame.
    for (Case c : {Case{10, 1, 10}, Case{25, 2, 50}, Case{0.5f, 2, 1}, Case{60, 0.5f, 30}, Case{0, 3, 0}}) {
        Runtime::Get().Reset();
        ParticleSystem* ps = MakeSystem();
        ps->emission.rateOverTime = c.rate;
        // Rounding before the cast keeps a product that lands just below a whole number from
        // losing a frame.
        Frames(static_cast<int>(std::lround(c.seconds * 60)));
        EXPECT_EQ(ps->particleCount(), c.expected) << c.rate << " per second for " << c.seconds << " s";
    }
}

TEST_F(ParticleTest, RateOverDistanceFollowsHowFarTheEmitterMoves) {
    ParticleSystem* ps = MakeSystem();
    // World space keeps each particle where it was born. The spread check below depends on that,
    // because local positions are relative to the emitter and would hide the path.
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->emission.rateOverDistance = 2.0f;
    Frames(30);
    EXPECT_EQ(ps->particleCount(), 0) << "a resting emitter emits nothing by distance";
    for (int i = 1; i <= 50; ++i) {
        // Each frame moves 0.1 units and so earns 0.2 particles, which gives one every fifth frame
        // and 10 over the 50 frames.
        ps->transform()->SetPosition({i * 0.1f, 0, 0});
        Frames(1);
    }
    EXPECT_EQ(ps->particleCount(), 10) << "5 units at 2 per unit";
    // Spread along the path, not piled at the end.
    std::vector<Particle> live;
    ps->GetParticles(live);
    float minX = 1e9f, maxX = -1e9f;
    for (const Particle& p : live) {
        minX = std::min(minX, p.position.x);
        maxX = std::max(maxX, p.position.x);
    }
    // Births 0.5 units apart put the first near x = 0.5 and the last near 5, so these bounds are
    // loose but still fail if all the particles share one spot.
    EXPECT_LT(minX, 1.0f);
    EXPECT_GT(maxX, 4.0f);

    ps->emission.rateOverDistanceMultiplier = 0.0f;  // how the car switches wheel dust off
    // A jump of 15 units would add 30 particles at the unchanged rate of 2, so an unchanged count
    // shows that the multiplier alone silences it.
    ps->transform()->SetPosition({20, 0, 0});
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, BurstsFireAtTheirTimesAndAOneShotStopsEmittingAfterItsDuration) {
    ParticleSystem* ps = MakeSystem();
    ps->main.duration = 1.0f;
    ps->main.loop = false;
    // The first burst gives 20 at time 0. The second gives 5 twice, at 0.5 s and 0.25 s later, so
    // the total is 20 + 10 = 30.
    ps->emission.bursts = {{0.0f, 20, 1, 0.0f, 1.0f}, {0.5f, 5, 2, 0.25f, 1.0f}};
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 20);
    // Together with the first frame this is 61 frames, just past the 1 s duration, so emission has
    // ended while the particles have about 99 s left.
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 30);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "still playing while its particles live";
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 30);

    // Looping repeats the bursts every cycle.
    Runtime::Get().Reset();
    ps = MakeSystem();
    ps->main.duration = 1.0f;
    ps->emission.bursts = {{0.0f, 3, 1, 0.0f, 1.0f}};
    // 150 frames are 2.5 s, so the burst at time 0 fires in the cycles starting at 0, 1 and 2 s: 3
    // x 3 = 9. Looping is not set here, so the test relies on it being the default.
    Frames(150);
    EXPECT_EQ(ps->particleCount(), 9);
}

TEST_F(ParticleTest, StopEndsEmissionOnlyAndAliveLastsUntilTheParticlesDie) {
    ParticleSystem* parent = MakeSystem("Parent");
    ParticleSystem* child = MakeSystem("Child", parent->transform());
    for (ParticleSystem* ps : {parent, child}) {
        ps->emission.rateOverTime = 30.0f;
        ps->main.startLifetime = 0.5f;
    }
    // The child's particles must outlive the parent's, otherwise there is no moment at which
    // IsAlive(false) and IsAlive(true) differ.
    child->main.startLifetime = 1.0f;
    Frames(30);
    int before = parent->particleCount();
    EXPECT_GT(before, 0);
    parent->Stop();
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_FALSE(child->isEmitting()) << "children stop with their parent";
    EXPECT_EQ(parent->particleCount(), before) << "stopping leaves live particles alone";
    EXPECT_TRUE(parent->IsAlive());
    Frames(36);  // 0.6 s: the parent's particles are gone, the child's not yet
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive(true));
    // Now 66 frames, or 1.1 s, have passed since the stop, which is longer than the child's 1 s
    // lifetime.
    Frames(30);
    EXPECT_FALSE(parent->IsAlive(true));
    EXPECT_TRUE(parent->isStopped());

    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    Frames(10);
    EXPECT_GT(child->particleCount(), 0);
    // Clear reaches the children as well, so the sum covers both systems.
    parent->Clear();
    EXPECT_EQ(parent->particleCount() + child->particleCount(), 0);
}

TEST_F(ParticleTest, PlayOnAwakeAndActivationStartTheEffectDeactivationHidesIt) {
    ParticleSystem* ps = MakeSystem();
    EXPECT_TRUE(ps->isPlaying()) << "plays on awake by default";
    ps->emission.rateOverTime = 60.0f;
    Frames(10);
    EXPECT_EQ(ps->particleCount(), 10);
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());

    // The flag takes effect when the object becomes active, so the object is switched off and on
    // again for the change to show.
    ps->main.playOnAwake = false;
    ps->gameObject()->SetActive(false);
    ps->gameObject()->SetActive(true);
    EXPECT_FALSE(ps->isPlaying());
    Frames(10);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, WrittenParticlesAreWhatTheNextStepMoves) {
    ParticleSystem* ps = MakeSystem();
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->Emit(3);
    std::vector<Particle> live;
    ASSERT_EQ(ps->GetParticles(live), 3);
    live[0].velocity = {6, 0, 0};
    live[0].position = {1, 2, 0};
    // SetParticles still accepts this particle and the next step removes it. The red one, written
    // at index 2, is therefore read back at index 1.
    live[1].remainingLifetime = 0.0f;
    live[2].startColor = Color{1, 0, 0, 1};
    ps->SetParticles(live, 3);
    // Half a second at 6 units per second moves x from 1 to 4, and the lifetime drops from 100 to
    // 99.5.
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->GetParticles(live), 2) << "no lifetime left: gone at the next step";
    EXPECT_FLOAT_EQ(live[0].position.x, 4.0f);
    EXPECT_FLOAT_EQ(live[0].position.y, 2.0f);
    EXPECT_FLOAT_EQ(live[0].remainingLifetime, 99.5f);
    EXPECT_EQ(live[1].startColor, (Color{1, 0, 0, 1}));
    // The count argument sets the new size, so the second particle in the vector is dropped.
    ps->SetParticles(live, 1);
    EXPECT_EQ(ps->particleCount(), 1);
}

TEST_F(ParticleTest, GravitySpaceAndOverLifetimeModules) {
    ParticleSystem* world = MakeSystem("World");
    world->main.simulationSpace = ParticleSimulationSpace::World;
    ParticleSystem* local = MakeSystem("Local");
    for (ParticleSystem* ps : {world, local}) {
        ps->main.gravityModifier = 1.0f;
        ps->main.startLifetime = 2.0f;
        // Without a shape the particle is born exactly at the emitter, which is still at the
        // origin here and is moved only afterwards.
        ps->shape.enabled = false;
        ps->Emit(1);
    }
    world->transform()->SetPosition({10, 0, 0});
    local->transform()->SetPosition({10, 0, 0});
    world->Simulate(1.0f);
    local->Simulate(1.0f);
    std::vector<Particle> w, l;
    world->GetParticles(w);
    local->GetParticles(l);
    EXPECT_NEAR(w[0].position.x, 0.0f, 1e-4f) << "world particles stay where they were born";
    // The full second is one step in which velocity changes before position: v becomes -9.81, then
    // y = -9.81 x 1. Many small steps would approach -4.905 instead.
    EXPECT_NEAR(w[0].position.y, -9.81f, 1e-3f);
    EXPECT_NEAR(l[0].position.x, 0.0f, 1e-4f) << "local particles are kept relative to the emitter";

    world->colorOverLifetime.enabled = true;
    // The modules are enabled after the step, yet affect the particle already copied out, because
    // colour and size are worked out when asked for. At half its life alpha 1 to 0 gives 0.5, and
    // size 2 to 0 gives 1.
    world->colorOverLifetime.color.keys = {{0.0f, Color{1, 1, 1, 1}}, {1.0f, Color{1, 1, 1, 0}}};
    world->sizeOverLifetime.enabled = true;
    world->sizeOverLifetime.size.keys = {{0, 2}, {1, 0}};
    EXPECT_NEAR(w[0].GetCurrentColor(*world).a, 0.5f, 1e-4f);  // half way through its 2 s
    EXPECT_NEAR(w[0].GetCurrentSize(*world), 1.0f, 1e-4f);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    auto run = [this]() {
        Runtime::Get().Reset();
        // Seeding comes before the system is created, so every draw it makes follows from the
        // seed.
        Random::InitState(42);
        ParticleSystem* ps = MakeSystem();
        ps->main.startSpeed = MinMaxCurve(1.0f, 4.0f);
        ps->main.startLifetime = MinMaxCurve(1.0f, 2.0f);
        ps->shape.shapeType = ParticleShapeType::Circle;
        ps->emission.rateOverTime = 40.0f;
        Frames(45);
        std::vector<Particle> live;
        ps->GetParticles(live);
        return live;
    };
    std::vector<Particle> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        // Equality is exact, with no tolerance, because the same draws and the same steps must
        // give identical floats.
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].remainingLifetime, b[i].remainingLifetime);
    }
}

TEST_F(ParticleTest, AdditiveParticlesAddLightAlphaParticlesCover) {
    OpenDisplay(40, 30);
    MakeCamera(1.5f, Color{0, 0, 1, 1});
    ParticleSystem* ps = MakeSystem();
    ps->sprite = SolidSprite(Color{1, 0, 0, 1});
    ps->main.startSize = 1.0f;
    ps->shape.enabled = false;
    ps->Emit(1);
    ps->blendMode = ParticleBlendMode::Additive;
    Frame();
    // Red added to the blue background gives magenta, while the alpha mode below covers the blue
    // with opaque red. The same long-lived particle is drawn both times.
    EXPECT_TRUE(Near(Screenshot().At(20, 15), Color{1, 0, 1, 1})) << Str(Screenshot().At(20, 15));
    ps->blendMode = ParticleBlendMode::Alpha;
    Frame();
    EXPECT_TRUE(Near(Screenshot().At(20, 15), Color{1, 0, 0, 1}));
    EXPECT_TRUE(Near(Screenshot().At(2, 2), Color{0, 0, 1, 1}));
}

TEST_F(ParticleTest, SceneFilesSetTheModules) {
    nlohmann::json entries = nlohmann::json::parse(R"([{
        "name": "Dust",
        "components": [{"type": "ParticleSystem",
            "main": {"duration": 2, "loop": false, "startLifetime": [0.5, 1.5], "startColor": ["#ff0000", "#00ff00"],
                     "simulationSpace": "World", "playOnAwake": false},
            "emission": {"rateOverTime": 0, "rateOverDistance": 3, "bursts": [{"time": 0.5, "count": 4}]},
            "shape": {"shapeType": "Edge", "radius": 0.25},
            "colorOverLifetime": {"enabled": true, "color": [[0, "#ffffff"], [1, [1, 1, 1, 0]]]},
            "sizeOverLifetime": {"enabled": true, "size": [[0, 1], [1, 0]]},
            "blendMode": "Additive", "sortingLayerName": "Foreground", "sortingOrder": 3}]
    }])");
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneLoader::BuildRoots(entries, "test", roots, errors)) << (errors.empty() ? "" : errors[0]);
    auto* ps = roots[0]->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_FALSE(ps->main.loop);
    // A two-element array in the JSON becomes a random range, so [0.5, 1.5] sets the random flag
    // and a max of 1.5.
    EXPECT_TRUE(ps->main.startLifetime.random);
    EXPECT_FLOAT_EQ(ps->main.startLifetime.max, 1.5f);
    EXPECT_TRUE(ps->main.startColor.random);
    EXPECT_EQ(ps->main.startColor.max, (Color{0, 1, 0, 1}));
    EXPECT_EQ(ps->main.simulationSpace, ParticleSimulationSpace::World);
    EXPECT_FLOAT_EQ(ps->emission.rateOverDistance.constant(), 3.0f);
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->emission.bursts[0].count, 4);
    EXPECT_EQ(ps->shape.shapeType, ParticleShapeType::Edge);
    EXPECT_EQ(ps->colorOverLifetime.color.keys.size(), 2u);
    EXPECT_FLOAT_EQ(ps->sizeOverLifetime.size.Evaluate(0.25f), 0.75f);
    EXPECT_EQ(ps->blendMode, ParticleBlendMode::Additive);
    EXPECT_EQ(ps->sortingOrder, 3);

    nlohmann::json bad = nlohmann::json::parse(
        R"([{"name": "Bad", "components": [{"type": "ParticleSystem", "main": {"startSpeed": "fast"}}]}])");
    roots.clear();
    // Old errors are cleared so that errors[0] can only come from the bad scene.
    errors.clear();
    EXPECT_FALSE(SceneLoader::BuildRoots(bad, "bad", roots, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("startSpeed"), std::string::npos) << errors[0];
}

}  // namespace
