// One frame of headless software rendering at 1280x720: 500 sprites from the game's art (a third of them
// turned) and 2,000 live particles (dust with alpha, sparks added), with the camera at half the game's usual
// zoom so that everything is twice as large as in play. The frame includes the particle step, sorting,
// drawing and handing the picture to the display, on 1 and 2 render threads and on all the machine offers
// (up to 8; the figure prints the count). Budget: 8 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorkers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

void BuildScene() {
    auto* camGo = GameObject::Create("Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographicSize = 10.0f;  // 36 pixels per unit at 720 rows

    const char* art[] = {"sprites/props/crate.png", "sprites/props/ball.png",  "sprites/props/chicken_1.png",
                         "sprites/car/wheel.png",   "sprites/props/bumper.png", "sprites/props/crate_tnt.png",
                         "sprites/car/car_body.png", "sprites/props/boost_collectable.png"};
    for (int i = 0; i < 500; ++i) {
        auto* go = GameObject::Create("Sprite");
        go->transform()->SetPosition({Random::Range(-17.0f, 17.0f), Random::Range(-9.5f, 9.5f), 0});
        if (i % 3 == 0) go->transform()->SetEulerAngles({0, 0, Random::Range(0.0f, 360.0f)});
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = AssetDatabase::Load<Sprite>(art[i % 8]);
        r->sortingOrder = i % 4;
    }

    struct Fx {
        const char* sprite;
        ParticleBlendMode blend;
        float size;
    };
    const Fx fx[] = {{"sprites/particles/dust_puff.png", ParticleBlendMode::Alpha, 0.6f},
                     {"sprites/particles/smoke_puff.png", ParticleBlendMode::Alpha, 0.5f},
                     {"sprites/particles/spark.png", ParticleBlendMode::Additive, 0.3f},
                     {"sprites/particles/glow_dot.png", ParticleBlendMode::Additive, 0.3f}};
    for (int i = 0; i < 4; ++i) {
        auto* go = GameObject::Create("Particles");
        go->transform()->SetPosition({-12.0f + 8.0f * static_cast<float>(i), -4.0f, 0});
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->sprite = AssetDatabase::Load<Sprite>(fx[i].sprite);
        ps->blendMode = fx[i].blend;
        ps->sortingLayerName = "Effects";
        ps->main.startLifetime = 1000.0f;  // the count stays at 500 per system while the frames run
        ps->main.startSpeed = MinMaxCurve(0.5f, 1.5f);
        ps->main.startSize = fx[i].size;
        ps->main.startRotation = MinMaxCurve(0.0f, 360.0f);
        ps->main.maxParticles = 500;
        ps->shape.shapeType = ParticleShapeType::Circle;
        ps->shape.radius = 6.0f;
        ps->emission.rateOverTime = 0.0f;
        ps->Emit(500);
        ps->main.simulationSpeed = 0.0f;  // frozen in place: every frame draws the same picture
    }
}

int AllThreads() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8); }

void BM_RenderFrame1280x720(benchmark::State& state) {
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : AllThreads();
    RenderWorkers::SetCount(threads);
    Log::SetStderrEnabled(false);
    Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    ProjectSettings::Load();
    Runtime::Get().Reset();
    RegisterCoreTypes();
    RegisterParticleTypes();
    std::string error;
    if (!Display::Init(1280, 720, true, "bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Random::InitState(1);
    BuildScene();
    for (int i = 0; i < 3; ++i) Runtime::Get().RunFrame(1.0f / 60.0f);  // mipmaps made, caches warm
    for (auto _ : state) Runtime::Get().RunFrame(1.0f / 60.0f);
    state.counters["sprites"] = 500;
    state.counters["particles"] = 2000;
    state.counters["threads"] = threads;
    Runtime::Get().Reset();
    Display::Shutdown();
    RenderWorkers::SetCount(AllThreads());
}
// Threads 0: all the machine offers.
BENCHMARK(BM_RenderFrame1280x720)->ArgName("threads")->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Writing the frame as a PNG file, as --screenshot and --screenshot-every do: read back, convert, compress, write.
void BM_Screenshot1280x720(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    ProjectSettings::Load();
    Runtime::Get().Reset();
    RegisterCoreTypes();
    RegisterParticleTypes();
    std::string error;
    if (!Display::Init(1280, 720, true, "bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Random::InitState(1);
    BuildScene();
    Runtime::Get().RunFrame(1.0f / 60.0f);
    const std::string path = (std::filesystem::temp_directory_path() / "bramblix-bench-shot.png").string();
    for (auto _ : state) {
        if (!Display::SaveScreenshot(path, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path, ec)) / 1024.0;
    std::filesystem::remove(path, ec);
    Runtime::Get().Reset();
    Display::Shutdown();
}
BENCHMARK(BM_Screenshot1280x720)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
