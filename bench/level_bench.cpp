// The first level with the autoplay driver at the wheel. Two frame costs, measured over 50 s of driving
// after the intro: every behaviour, the physics steps and the UI pass without drawing (budget 1 ms), and
// the same frame with the software render of the world and the heads-up display at 1280x720 (budget 8 ms).
// The recorder's own work per frame (budget 0.02 ms).
// Then the peak resident memory of a whole headless run of the level by the real executable (budget 120 MB).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/RegisterTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Display.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWorkers.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/level/GameManager.h"
#include "game/replay/LevelReplay.h"

extern char** environ;

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kDrivingFrames = 3000;

bool StartLevel(benchmark::State& state, int width = 1280, int height = 720) {
    Log::SetStderrEnabled(false);
    Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    Application::SetHeadless(true);
    Application::SetAutoplay(true);
    std::string data = (std::filesystem::temp_directory_path() / "bramblix-level-bench").string();
    Application::SetPersistentDataPath(data);
    ProjectSettings::Load();
    Runtime::Get().Reset();
    bramblix::RegisterAllTypes();
    std::string error;
    if (!Display::Init(width, height, true, "bench", &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    Random::InitState(1);
    if (!SceneManager::LoadSceneNow("Level1")) {
        state.SkipWithError("the level scene does not load");
        return false;
    }
    // Through start-up, back into the level, past the intro and up to speed.
    RenderSystem::Get().SetDrawScreen(false);
    for (int i = 0; i < 300; ++i) Runtime::Get().RunFrame(kStep);
    GameManager* level = GameManager::Instance.get();
    if (!level || level->currentPhase() != GameManager::GamePhase::Drive) {
        state.SkipWithError("the level did not reach its drive");
        return false;
    }
    return true;
}

void StopLevel(benchmark::State& state) {
    if (GameManager* level = GameManager::Instance.get()) {
        state.counters["score"] = level->manobraScore();
        state.counters["seconds_left"] = level->GetSecondsRemaining();
    }
    Runtime::Get().Reset();
    Display::Shutdown();
}

void BM_LevelFrameLogicAndPhysics(benchmark::State& state) {
    if (!StartLevel(state)) return;
    RenderSystem::Get().SetDrawScreen(false);
    for (auto _ : state) Runtime::Get().RunFrame(kStep);
    StopLevel(state);
}
BENCHMARK(BM_LevelFrameLogicAndPhysics)->Unit(benchmark::kMillisecond)->Iterations(kDrivingFrames);

void BM_LevelFrameWithSoftwareRender1280x720(benchmark::State& state) {
    if (!StartLevel(state)) return;
    RenderSystem::Get().SetDrawScreen(true);
    for (auto _ : state) Runtime::Get().RunFrame(kStep);
    StopLevel(state);
}
BENCHMARK(BM_LevelFrameWithSoftwareRender1280x720)->Unit(benchmark::kMillisecond)->Iterations(kDrivingFrames);

// The recorder's share of a driving frame (budget 0.02 ms): the frame step, the pedal and the pose sample, as
// the level's update does them, on the live level while it drives.
void BM_LevelRecordingPerFrame(benchmark::State& state) {
    if (!StartLevel(state)) return;
    GameManager* level = GameManager::Instance.get();
    LevelReplay& replay = level->replay();
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Runtime::Get().RunFrame(kStep);
        state.ResumeTiming();
        replay.BeginUpdate();
        benchmark::DoNotOptimize(replay.Pedal(frame++ % 90 < 60 ? 1.0f : 0.0f));
        replay.EndUpdate();
    }
    state.counters["poses"] = static_cast<double>(replay.recorded().poses.size());
    state.counters["bytes"] = static_cast<double>(replay.recorded().Encode().size());
    StopLevel(state);
}
BENCHMARK(BM_LevelRecordingPerFrame)->Unit(benchmark::kMicrosecond)->Iterations(kDrivingFrames);

// The render alone, at a screen size and a thread count: the level advances with drawing off (untimed), then
// one frame of the world and the heads-up display is drawn (timed). Threads 0 means all the machine offers.
void BM_LevelRender(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int threads = state.range(2) > 0 ? static_cast<int>(state.range(2))
                                           : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    RenderWorkers::SetCount(threads);
    const bool vector = state.range(3) != 0;
    Rasterizer::SetVectorSpans(vector);
    if (!StartLevel(state, width, height)) return;
    for (auto _ : state) {
        state.PauseTiming();
        RenderSystem::Get().SetDrawScreen(false);
        Runtime::Get().RunFrame(kStep);
        RenderSystem::Get().SetDrawScreen(true);
        state.ResumeTiming();
        RenderSystem::Get().Render();
    }
    state.counters["threads"] = threads;
    StopLevel(state);
    Rasterizer::SetVectorSpans(true);
    RenderWorkers::SetCount(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8));
}
BENCHMARK(BM_LevelRender)
    ->ArgNames({"w", "h", "threads", "vector"})
    ->Args({1280, 720, 1, 0})  // the one-pixel loops, for comparison
    ->Args({1280, 720, 1, 1})
    ->Args({1280, 720, 2, 1})
    ->Args({1280, 720, 0, 1})
    ->Args({1920, 1080, 1, 1})
    ->Args({1920, 1080, 2, 1})
    ->Args({1920, 1080, 0, 1})
    ->Args({2560, 1440, 1, 1})
    ->Args({2560, 1440, 2, 1})
    ->Args({2560, 1440, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1500);

// The executable sits next to this program's folder in the build tree.
std::string GameExecutable() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    auto exe = self.parent_path().parent_path() / "app" / "bramblix";
    return std::filesystem::exists(exe) ? exe.string() : std::string();
}

void BM_LevelHeadlessRunPeakMemory(benchmark::State& state) {
    std::string exe = GameExecutable();
    if (exe.empty()) {
        state.SkipWithError("no bramblix executable next to the benchmarks");
        return;
    }
    std::string data = (std::filesystem::temp_directory_path() / "bramblix-level-bench-run").string();
    // In frames: once the level is complete its popup freezes game time.
    std::vector<std::string> args = {exe, "--headless", "--scene", "Level1", "--autoplay", "--frames", "6300",
                                     "--data-dir", data};
    double peakMb = 0.0;
    for (auto _ : state) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            state.SkipWithError("the executable did not start");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the headless run failed");
            return;
        }
        peakMb = std::max(peakMb, static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_LevelHeadlessRunPeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
