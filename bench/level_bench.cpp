// The first level with the autoplay driver at the wheel. Two frame costs, measured over 50 s of driving
// after the intro: every behaviour, the physics steps and the UI pass without drawing (budget 1 ms), and
// the same frame with the software render of the world and the heads-up display at 1280x720 (budget 8 ms);
// each without a kept best run (ghost:0) and with one, whose ghost car then drives beside the player (ghost:1;
// the ghost's budget is 0.2 ms a frame over the other), and the ghost's own share measured in pairs.
// The recorder's own work per frame (budget 0.02 ms).
// Then the peak resident memory of a whole headless run of the level by the real executable (budget 120 MB).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RegisterTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Display.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWorkers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "framework/popup/PopupManager.h"
#include "game/level/GameManager.h"
#include "game/replay/GhostCar.h"
#include "game/replay/LevelReplay.h"

extern char** environ;

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kDrivingFrames = 3000;

void UseBenchData() {
    Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    Application::SetPersistentDataPath((std::filesystem::temp_directory_path() / "bramblix-level-bench").string());
}

bool PrepareRun(benchmark::State& state, int width, int height) {
    Log::SetStderrEnabled(false);
    UseBenchData();
    Application::SetHeadless(true);
    Application::SetAutoplay(true);
    ProjectSettings::Load();
    Runtime::Get().Reset();
    bramblix::RegisterAllTypes();
    std::string error;
    if (!Display::Init(width, height, true, "bench", &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    Random::InitState(1);
    return true;
}

bool StartLevel(benchmark::State& state, int width = 1280, int height = 720, const std::string& scene = "Level1") {
    if (!PrepareRun(state, width, height)) return false;
    if (!SceneManager::LoadSceneNow(scene)) {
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

// The level's kept best run: none, or the autoplay driver's own whole run. The driver drives the same run again
// from the same seed, so its ghost stays on the car and on screen all the way: the dearest place to draw it.
void ForgetBestRun() {
    UseBenchData();
    LevelReplay::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(LevelReplay::BestPath("Level1")).parent_path(), ec);
}

bool SetBestRun(benchmark::State& state, bool ghost) {
    ForgetBestRun();
    if (!ghost) return true;
    if (!StartLevel(state)) return false;
    for (int i = 0; i < 9000 && !LevelReplay::lastRun(); ++i) Runtime::Get().RunFrame(kStep);
    Runtime::Get().Reset();
    Display::Shutdown();
    if (!LevelReplay::LoadBest("Level1")) {
        state.SkipWithError("the autoplay run was not kept as the level's best");
        return false;
    }
    return true;
}

// How much of the timed drive the ghost was on screen for (0 without one).
void CountGhost(benchmark::State& state, int shownFrames) {
    state.counters["ghost_shown"] = static_cast<double>(shownFrames) / static_cast<double>(kDrivingFrames);
}

void DriveFrames(benchmark::State& state, bool draw) {
    const bool ghost = state.range(0) != 0;
    if (!SetBestRun(state, ghost) || !StartLevel(state)) return;
    const GhostCar* car = GameManager::Instance->replay().ghost();
    if (ghost != (car != nullptr)) {
        state.SkipWithError(ghost ? "the level shows no ghost of its best run" : "a ghost drives without a best run");
        return;
    }
    RenderSystem::Get().SetDrawScreen(draw);
    int shown = 0;
    for (auto _ : state) {
        Runtime::Get().RunFrame(kStep);
        shown += car && car->shown() ? 1 : 0;
    }
    CountGhost(state, shown);
    StopLevel(state);
    // The benches after this one measure the level without a ghost, as before it had one.
    if (ghost) ForgetBestRun();
}

void BM_LevelFrameLogicAndPhysics(benchmark::State& state) { DriveFrames(state, false); }
BENCHMARK(BM_LevelFrameLogicAndPhysics)
    ->ArgName("ghost")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kDrivingFrames);

void BM_LevelFrameWithSoftwareRender1280x720(benchmark::State& state) { DriveFrames(state, true); }
BENCHMARK(BM_LevelFrameWithSoftwareRender1280x720)
    ->ArgName("ghost")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kDrivingFrames);

// The ghost's own share of a driving frame, paired so that the load of a shared machine cancels out: each frame
// (stepped untimed with drawing off) its placing is timed, then the world and the display are drawn twice, once
// with the ghost and once without it, in turns which goes first. ghost_render_ms is the difference.
void BM_LevelGhostShare(benchmark::State& state) {
    if (!SetBestRun(state, true) || !StartLevel(state)) return;
    GhostCar* ghost = GameManager::Instance->replay().ghost();
    if (!ghost) {
        state.SkipWithError("the level shows no ghost of its best run");
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto show = [ghost](bool shown) {
        for (const auto& r : ghost->renderers()) {
            if (r) r->gameObject()->SetActive(shown);
        }
    };
    auto drawn = [&show](bool withGhost) {
        show(withGhost);
        const Clock::time_point t0 = Clock::now();
        RenderSystem::Get().Render();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    double logicMs = 0.0, withMs = 0.0, withoutMs = 0.0;
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RenderSystem::Get().SetDrawScreen(false);
        Runtime::Get().RunFrame(kStep);
        RenderSystem::Get().SetDrawScreen(true);
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        ghost->LateUpdate();
        logicMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (frame++ % 2 == 0) {
            withMs += drawn(true);
            withoutMs += drawn(false);
        } else {
            withoutMs += drawn(false);
            withMs += drawn(true);
        }
        show(ghost->shown());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ghost_logic_ms"] = logicMs / n;
    state.counters["render_ms"] = withoutMs / n;
    state.counters["render_with_ghost_ms"] = withMs / n;
    state.counters["ghost_render_ms"] = (withMs - withoutMs) / n;
    StopLevel(state);
    ForgetBestRun();
}
BENCHMARK(BM_LevelGhostShare)->Unit(benchmark::kMillisecond)->Iterations(kDrivingFrames);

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

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double WallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// From a cold asset cache: loading the level's scene and drawing its first frame at 1280x720. Process CPU time
// (the render workers count too) is the steadier figure on a loaded machine; wall time is shown beside it.
void BM_LevelSceneLoadToFirstFrame(benchmark::State& state) {
    if (!PrepareRun(state, 1280, 720)) return;
    RenderSystem::Get().SetDrawScreen(true);
    std::vector<double> cpu, wall;
    for (auto _ : state) {
        state.PauseTiming();
        Runtime::Get().Reset();
        bramblix::RegisterAllTypes();
        AssetDatabase::ClearCache();
        state.ResumeTiming();
        double c0 = CpuMs(), w0 = WallMs();
        if (!SceneManager::LoadSceneNow("Level1")) {
            state.SkipWithError("the level scene does not load");
            return;
        }
        Runtime::Get().RunFrame(kStep);
        cpu.push_back(CpuMs() - c0);
        wall.push_back(WallMs() - w0);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    state.counters["cpu_ms_median"] = cpu[cpu.size() / 2];
    state.counters["wall_ms_median"] = wall[wall.size() / 2];
    Runtime::Get().Reset();
    Display::Shutdown();
}
BENCHMARK(BM_LevelSceneLoadToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(9);

// The level complete popup's first opening, with the level drawn at 1280x720: the worst frame from the request
// to the popup being open, against a second opening (which finds everything loaded) and the median driving frame. The asset cache is cold at level start,
// as it is in the game.
void BM_LevelCompletePopupFirstOpen(benchmark::State& state) {
    std::vector<double> worstCpu, worstWall, extraCpu, normalCpu, againCpu;
    for (auto _ : state) {
        state.PauseTiming();
        Runtime::Get().Reset();
        AssetDatabase::ClearCache();
        if (!StartLevel(state)) return;
        // The service the start-up scene makes in the game.
        auto service = AssetDatabase::Load<Prefab>("prefabs/services/PopupManager.prefab.json");
        if (!service || !service->root()) {
            state.SkipWithError("no popup manager template");
            return;
        }
        Instantiate(service->root());
        RenderSystem::Get().SetDrawScreen(true);
        std::vector<double> normal;
        for (int i = 0; i < 30; ++i) {
            double c0 = CpuMs();
            Runtime::Get().RunFrame(kStep);
            normal.push_back(CpuMs() - c0);
        }
        std::sort(normal.begin(), normal.end());
        auto* popups = OrvandiLib::Popup::PopupManager::Instance.get();
        GameManager* level = GameManager::Instance.get();
        if (!popups || !level) {
            state.SkipWithError("no popup manager or level");
            return;
        }
        state.ResumeTiming();
        // The worst frame of one opening, from the request until the popup is open.
        auto openOnce = [&](double& worstC, double& worstW) {
            bool open = false, failed = false;
            PopupWindow* window = nullptr;
            popups->OpenPopup(
                level->endgamePopup, 50, [&](PopupWindow* w) { open = true, window = w; }, [&]() { failed = true; });
            worstC = worstW = 0.0;
            for (int i = 0; i < 20 && !open && !failed; ++i) {
                double c0 = CpuMs(), w0 = WallMs();
                Runtime::Get().RunFrame(kStep);
                worstC = std::max(worstC, CpuMs() - c0);
                worstW = std::max(worstW, WallMs() - w0);
            }
            if (!open) return false;
            for (int i = 0; i < 60; ++i) Runtime::Get().RunFrame(kStep);  // its opening animation
            window->ClosePopup();
            for (int i = 0; i < 60; ++i) Runtime::Get().RunFrame(kStep);
            return true;
        };
        double firstC = 0.0, firstW = 0.0, againC = 0.0, againW = 0.0;
        if (!openOnce(firstC, firstW) || !openOnce(againC, againW)) {
            state.SkipWithError("the level complete popup did not open");
            return;
        }
        worstCpu.push_back(firstC);
        worstWall.push_back(firstW);
        extraCpu.push_back(firstC - againC);
        normalCpu.push_back(normal[normal.size() / 2]);
        againCpu.push_back(againC);
        StopLevel(state);
    }
    std::sort(worstCpu.begin(), worstCpu.end());
    std::sort(worstWall.begin(), worstWall.end());
    for (auto* v : {&extraCpu, &normalCpu, &againCpu}) std::sort(v->begin(), v->end());
    const size_t mid = worstCpu.size() / 2;
    state.counters["first_open_cpu_ms"] = worstCpu[mid];
    state.counters["first_open_wall_ms"] = worstWall[mid];
    state.counters["second_open_cpu_ms"] = againCpu[mid];
    state.counters["driving_frame_cpu_ms"] = normalCpu[mid];
    state.counters["first_minus_second_cpu_ms"] = extraCpu[mid];
}
BENCHMARK(BM_LevelCompletePopupFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// The executable sits next to this program's folder in the build tree.
std::string GameExecutable() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    auto exe = self.parent_path().parent_path() / "app" / "bramblix";
    return std::filesystem::exists(exe) ? exe.string() : std::string();
}

// Runs the executable with its output thrown away; false when it did not start or did not exit with 0.
bool SpawnGame(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, rusage* usage,
               double* spawnedAtNs) {
    std::vector<char*> argv;
    std::vector<std::string> argsCopy = args;
    for (auto& a : argsCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = extraEnv;
    std::vector<char*> envp;
    for (auto& e : envCopy) envp.push_back(e.data());
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    if (spawnedAtNs) *spawnedAtNs = static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    wait4(pid, &status, 0, usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The executable, or empty with the benchmark marked skipped.
std::string GameExecutableOrSkip(benchmark::State& state) {
    std::string exe = GameExecutable();
    if (exe.empty()) state.SkipWithError("no bramblix executable next to the benchmarks");
    return exe;
}

// The largest resident memory of the benchmark's runs of the executable, in MB; false (and skipped) when a run
// failed.
bool PeakMemoryOfRuns(benchmark::State& state, const std::vector<std::string>& args, double* peakMb) {
    *peakMb = 0.0;
    for (auto _ : state) {
        rusage usage{};
        if (!SpawnGame(args, {}, &usage, nullptr)) {
            state.SkipWithError("the headless run failed");
            return false;
        }
        *peakMb = std::max(*peakMb, static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    return true;
}

// Peak resident memory of a whole run of the level; with a count, every so many frames are drawn and written as
// screenshots, so the render's buffers and workers count too.
void BM_LevelHeadlessRunPeakMemory(benchmark::State& state) {
    const std::string exe = GameExecutableOrSkip(state);
    if (exe.empty()) return;
    auto tmp = std::filesystem::temp_directory_path();
    std::string data = (tmp / "bramblix-level-bench-run").string();
    std::string shots = (tmp / "bramblix-level-bench-shots").string();
    // In frames: once the level is complete its popup freezes game time.
    std::vector<std::string> args = {exe, "--headless", "--scene", "Level1", "--autoplay", "--frames", "6300",
                                     "--data-dir", data};
    if (state.range(0) > 0) {
        for (const char* a : {"--size", "1280x720", "--screenshot-every"}) args.push_back(a);
        args.push_back(std::to_string(state.range(0)));
        args.push_back("--screenshot-dir");
        args.push_back(shots);
    }
    double peakMb = 0.0;
    if (!PeakMemoryOfRuns(state, args, &peakMb)) return;
    std::error_code ec;
    std::filesystem::remove_all(shots, ec);
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_LevelHeadlessRunPeakMemory)->ArgName("screenshot_every")->Arg(0)->Arg(30)->Unit(benchmark::kSecond)->Iterations(1);

// Process start to the main menu's first frame, from the default scene as a player starts the game: the run
// writes a trace line when that frame is done (its monotonic clock and the CPU time it spent). The window is
// SDL's dummy video driver, so every frame is drawn as it would be on a screen. Medians of the runs.
// The bench keeps its own folder of decoded pictures. Every start but a player's very first finds it filled, so
// an untimed run fills it first; with `first_start` the folder is emptied before every run instead, which
// times the decodes and the writing of the entries.
void BM_StartupToMainMenu(benchmark::State& state) {
    const std::string exe = GameExecutableOrSkip(state);
    if (exe.empty()) return;
    const bool firstStart = state.range(0) != 0;
    // Names of this bench process's own: two benches running at once must not read each other's traces.
    auto tmp = std::filesystem::temp_directory_path();
    const std::string own = "bramblix-startup-bench-" + std::to_string(::getpid());
    std::string data = (tmp / own).string();
    std::string trace = (tmp / (own + ".jsonl")).string();
    std::string pictures = (tmp / (own + "-pictures")).string();
    std::vector<std::string> args = {exe, "--frames", "40", "--dt", "0.0166667", "--size", "1280x720",
                                     "--data-dir", data, "--trace", trace, "--picture-cache", pictures};
    std::vector<std::string> env = {"BRAMBLIX_TRACE_MENU_TIME=1", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    std::error_code ec;
    std::filesystem::remove_all(pictures, ec);
    if (!firstStart && !SpawnGame(args, env, nullptr, nullptr)) {
        state.SkipWithError("the run that fills the picture cache failed");
        return;
    }
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        if (firstStart) {
            state.PauseTiming();
            std::filesystem::remove_all(pictures, ec);
            state.ResumeTiming();
        }
        double spawnedAt = 0.0;
        rusage usage{};
        if (!SpawnGame(args, env, &usage, &spawnedAt)) {
            state.SkipWithError("the run failed");
            return;
        }
        std::ifstream in(trace);
        std::string line;
        bool found = false;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || j.value("event", "") != "menu_time") continue;
            wall.push_back((j["monotonic_ns"].get<double>() - spawnedAt) / 1e6);
            cpu.push_back(j["cpu_ns"].get<double>() / 1e6);
            found = true;
        }
        if (!found) {
            state.SkipWithError("the run wrote no menu_time line (did it reach MainMenu in 40 frames?)");
            return;
        }
    }
    std::filesystem::remove_all(pictures, ec);
    std::filesystem::remove_all(data, ec);
    std::filesystem::remove(trace, ec);
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["wall_ms_median"] = wall[wall.size() / 2];
    state.counters["cpu_ms_median"] = cpu[cpu.size() / 2];
}
BENCHMARK(BM_StartupToMainMenu)->ArgName("first_start")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(9);

// Every level of the world catalog, each with the autoplay driver: the driving frame without drawing and with the
// 1280x720 render (medians of 1,500 frames after the intro: CPU time for the logic, wall time for the render), the
// scene load to its first frame from a cold asset cache (CPU, median of 5), and the peak memory of a whole headless
// run by the real executable. The last case prints the worst level of each figure, the one to hold against the
// budgets (1 ms, 8 ms, 150 ms, 120 MB).
struct CatalogLevel {
    int world = 0, level = 0;
    std::string scene;
    float time = 100.0f;
};

std::vector<CatalogLevel> CatalogLevels() {
    const std::string content = std::string(BRAMBLIX_SOURCE_DIR) + "/content/";
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return nlohmann::json::parse(in, nullptr, false);
    };
    auto list = [](const nlohmann::json& j, const char* key) {
        return j.is_object() && j.contains(key) && j[key].is_array() ? j[key] : nlohmann::json::array();
    };
    std::vector<CatalogLevel> all;
    const auto catalog = read(content + "resources/worlds/World Collection.json");
    int w = 0;
    for (const auto& worldPath : list(catalog, "worlds")) {
        int l = 0;
        for (const auto& scene : list(read(content + worldPath.get<std::string>()), "levels")) {
            CatalogLevel entry{w, l++, scene.get<std::string>(), 100.0f};
            for (const auto& o : list(read(content + "scenes/" + entry.scene + ".scene.json"), "objects")) {
                for (const auto& c : list(o, "components")) {
                    if (c.value("type", "") == "GameManager") entry.time = c.value("timeToEnd", 100.0f);
                }
            }
            all.push_back(entry);
        }
        ++w;
    }
    return all;
}

struct Worst {
    double value = 0.0;
    std::string scene;
    void Offer(double v, const std::string& s) {
        if (v > value) value = v, scene = s;
    }
};
Worst worstLogic, worstRender, worstLoad, worstMemory;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_EveryLevelFrame(benchmark::State& state, const CatalogLevel& level, bool draw) {
    GameManager::currentWorld = level.world;
    GameManager::currentLevel = level.level;
    if (!StartLevel(state, 1280, 720, level.scene)) return;
    RenderSystem::Get().SetDrawScreen(draw);
    std::vector<double> cpu, wall;
    for (auto _ : state) {
        const double c0 = CpuMs(), w0 = WallMs();
        Runtime::Get().RunFrame(kStep);
        cpu.push_back(CpuMs() - c0);
        wall.push_back(WallMs() - w0);
    }
    state.counters["cpu_ms_median"] = Median(cpu);
    state.counters["wall_ms_median"] = Median(wall);
    // The render runs on worker threads too: its frame is the wall time, their sum of CPU time is beside it.
    if (draw) {
        worstRender.Offer(Median(wall), level.scene);
    } else {
        worstLogic.Offer(Median(cpu), level.scene);
    }
    StopLevel(state);
}

void BM_EveryLevelLoad(benchmark::State& state, const CatalogLevel& level) {
    if (!PrepareRun(state, 1280, 720)) return;
    RenderSystem::Get().SetDrawScreen(true);
    std::vector<double> cpu;
    for (auto _ : state) {
        Runtime::Get().Reset();
        bramblix::RegisterAllTypes();
        AssetDatabase::ClearCache();
        const double c0 = CpuMs();
        if (!SceneManager::LoadSceneNow(level.scene)) {
            state.SkipWithError("the level scene does not load");
            return;
        }
        Runtime::Get().RunFrame(kStep);
        cpu.push_back(CpuMs() - c0);
    }
    state.counters["cpu_ms_median"] = Median(cpu);
    worstLoad.Offer(Median(cpu), level.scene);
    Runtime::Get().Reset();
    Display::Shutdown();
}

void BM_EveryLevelPeakMemory(benchmark::State& state, const CatalogLevel& level) {
    const std::string exe = GameExecutableOrSkip(state);
    if (exe.empty()) return;
    const std::string data = (std::filesystem::temp_directory_path() / "bramblix-every-level-run").string();
    // The intro, the level time and its popup.
    const int frames = static_cast<int>((level.time + 15.0f) * 60.0f);
    const std::vector<std::string> args = {exe, "--headless", "--scene", level.scene, "--world",
                                           std::to_string(level.world), "--level", std::to_string(level.level),
                                           "--autoplay", "--frames", std::to_string(frames), "--data-dir", data};
    double peakMb = 0.0;
    if (!PeakMemoryOfRuns(state, args, &peakMb)) return;
    state.counters["peak_MB"] = peakMb;
    worstMemory.Offer(peakMb, level.scene);
}

void BM_EveryLevelWorst(benchmark::State& state) {
    for (auto _ : state) {
    }
    state.counters["logic_ms"] = worstLogic.value;
    state.counters["render_ms"] = worstRender.value;
    state.counters["load_ms"] = worstLoad.value;
    state.counters["peak_MB"] = worstMemory.value;
    state.SetLabel("logic " + worstLogic.scene + ", render " + worstRender.scene + ", load " + worstLoad.scene +
                   ", memory " + worstMemory.scene);
}

const bool kEveryLevelRegistered = [] {
    static const std::vector<CatalogLevel> levels = CatalogLevels();
    for (const CatalogLevel& level : levels) {
        const std::string name = "BM_EveryLevel/" + level.scene;
        benchmark::RegisterBenchmark((name + "/logic").c_str(), BM_EveryLevelFrame, level, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1500);
        benchmark::RegisterBenchmark((name + "/render_1280x720").c_str(), BM_EveryLevelFrame, level, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1500);
        benchmark::RegisterBenchmark((name + "/load").c_str(), BM_EveryLevelLoad, level)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark((name + "/peak_memory").c_str(), BM_EveryLevelPeakMemory, level)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("BM_EveryLevel/worst", BM_EveryLevelWorst)->Iterations(1);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
