// One headless frame (a small 320x180 screen on one render thread, so that drawing the empty view stays a
// small and steady share) with N particle systems and N animated props all well outside the camera's
// view, against the same frame with none of them (N = 0). Each system is a steady fountain (60 particles a
// second living 1 to 2 s, about 90 alive); each prop loops a clip that bobs, spins and fades a sprite and
// fires an event. "culled" 1: the default culling modes (systems rest, drawn-only curves rest); 0: the same
// scene with AlwaysSimulate / AlwaysAnimate, i.e. what every frame cost before culling. Budget: an
// off-screen effect should cost next to nothing, so N = 200 culled should sit close to N = 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/platform/Display.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorkers.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Answers the props' animation event.
class Beacon : public Behaviour {
public:
    static void Reflect(TypeBuilder<Beacon>& t) { t.Method("Blink", &Beacon::Blink); }
    void Blink() { ++blinks; }
    int blinks = 0;
};

std::shared_ptr<AnimatorController> PropController() {
    std::vector<std::string> errors;
    return AnimatorController::FromJson(nlohmann::json::parse(R"({"states": [{"name": "Idle", "clip": {
        "length": 1, "loop": true, "events": [{"time": 0.5, "function": "Blink"}],
        "curves": [{"path": "Icon", "property": "localPosition.y", "keys": [[0, 0], [0.5, 0.3], [1, 0]]},
                   {"path": "Icon", "property": "localEulerAngles.z", "keys": [[0, 0], [1, 360]]},
                   {"path": "Icon", "property": "SpriteRenderer.color.a", "keys": [[0, 1], [0.5, 0.4], [1, 1]]}]}}]})"),
                                        "bench", errors);
}

void BuildScene(int n, bool culled) {
    auto* camGo = GameObject::Create("Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    camGo->AddComponent<Camera>()->orthographicSize = 5.0f;

    auto texture = Texture::Create(8, 8);
    texture->pixels().Clear(Color{1, 1, 1, 1});
    auto sprite = Sprite::Create(texture, {0.5f, 0.5f}, 8.0f);
    auto controller = PropController();
    for (int i = 0; i < n; ++i) {
        const float x = 100.0f + 6.0f * static_cast<float>(i);
        auto* fx = GameObject::Create("Fountain");
        fx->transform()->SetPosition({x, 0, 0});
        auto* ps = fx->AddComponent<ParticleSystem>();
        ps->sprite = sprite;
        ps->main.simulationSpace = ParticleSimulationSpace::World;
        ps->main.startLifetime = MinMaxCurve(1.0f, 2.0f);
        ps->main.startSpeed = MinMaxCurve(1.0f, 3.0f);
        ps->main.startSize = 0.2f;
        ps->main.gravityModifier = 0.2f;
        ps->emission.rateOverTime = 60.0f;
        ps->cullingMode = culled ? ParticleCullingMode::Automatic : ParticleCullingMode::AlwaysSimulate;

        auto* prop = GameObject::Create("Prop");
        prop->transform()->SetPosition({x, 3, 0});
        prop->AddComponent<Beacon>();
        auto* icon = GameObject::Create("Icon", prop->transform());
        icon->AddComponent<SpriteRenderer>()->sprite = sprite;
        auto* a = prop->AddComponent<Animator>();
        a->cullingMode = culled ? AnimatorCullingMode::CullVisuals : AnimatorCullingMode::AlwaysAnimate;
        a->SetController(controller);
    }
}

void BM_FrameWithOffScreenEffects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool culled = state.range(1) != 0;
    Log::SetStderrEnabled(false);
    Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    ProjectSettings::Load();
    Runtime::Get().Reset();
    RegisterCoreTypes();
    RegisterParticleTypes();
    RegisterAnimationTypes();
    RegisterType<Beacon>();
    RenderWorkers::SetCount(1);
    std::string error;
    if (!Display::Init(320, 180, true, "bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BuildScene(n, culled);
    for (int i = 0; i < 180; ++i) Runtime::Get().RunFrame(1.0f / 60.0f);  // fountains in full flow
    for (auto _ : state) Runtime::Get().RunFrame(1.0f / 60.0f);
    uint64_t steps = 0;
    int alive = 0;
    for (ParticleSystem* ps : ParticleSystem::all()) {
        steps += ps->simulationSteps();
        alive += ps->particleCount();
    }
    state.counters["systems"] = n;
    state.counters["animators"] = n;
    state.counters["particle_steps"] = static_cast<double>(steps);
    state.counters["particles"] = alive;
    Runtime::Get().Reset();
    Display::Shutdown();
    RenderWorkers::SetCount(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8));
}
BENCHMARK(BM_FrameWithOffScreenEffects)
    ->ArgNames({"n", "culled"})
    ->Args({0, 1})
    ->Args({50, 1})
    ->Args({200, 1})
    ->Args({50, 0})
    ->Args({200, 0})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
