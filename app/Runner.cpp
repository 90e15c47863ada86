#include "app/Runner.h"

#include <SDL.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/ContentLocator.h"
#include "app/RegisterTypes.h"
#include "app/SceneWatcher.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/PictureCache.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Display.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/SafeFile.h"
#include "game/level/GameManager.h"
#include "game/replay/LevelReplay.h"
#include "game/vehicle/Car.h"

namespace bramblix {
namespace {

const char* const kDefaultScene = "Load";

bool WriteScreenshot(const std::string& path) {
    std::string error;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!engine::Display::SaveScreenshot(path, &error)) {
        engine::Log::Error("Screenshot not written: " + error);
        return false;
    }
    return true;
}

// What a run has started, torn down in reverse however the run ends: the objects first (their OnDestroy may
// still play a sound or write to the trace), then the audio device, the display, and the trace last.
class RunTeardown {
public:
    bool traceOpen = false;
    bool displayOpen = false;
    bool audioOpen = false;
    bool scenesStarted = false;

    RunTeardown() = default;
    RunTeardown(const RunTeardown&) = delete;
    RunTeardown& operator=(const RunTeardown&) = delete;
    ~RunTeardown() {
        if (scenesStarted) engine::Runtime::Get().Reset();
        if (audioOpen) engine::AudioDevice::Close();
        if (displayOpen) engine::Display::Shutdown();
        if (traceOpen) engine::Trace::Close();
    }
};

// --watch: once a second of real time, the current scene is loaded again when a file it is built from
// changed. A scene that no longer loads is refused with its messages and the old one goes on.
void WatchScene(SceneWatcher& watcher, std::string& watched, std::chrono::steady_clock::time_point& lastPoll) {
    using engine::SceneManager;
    const std::string scene = SceneManager::activeSceneName();
    if (scene != watched) {
        watched = scene;
        watcher.Watch(engine::AssetDatabase::FullPath(SceneManager::ScenePath(scene)),
                      engine::Application::contentPath());
        return;
    }
    auto now = std::chrono::steady_clock::now();
    if (now - lastPoll < std::chrono::seconds(1)) return;
    lastPoll = now;
    if (!watcher.Changed() || SceneManager::sceneChangePending()) return;
    engine::Log::Info("--watch: a file of \"" + scene + "\" changed; loading it again");
    engine::Trace::Write("watch_reload", {{"scene", scene}});
    // Prefabs are cached once loaded; the changed ones must be read again.
    engine::AssetDatabase::ClearCache();
    SceneManager::LoadScene(scene);
    // The reloaded scene may name other prefabs.
    watched.clear();
}

std::shared_ptr<const Replay> LoadReplay(const std::string& path, std::string* error) {
    engine::ReadFailure why{};
    std::optional<std::string> bytes = engine::ReadWholeFile(path, &why);
    if (!bytes) {
        *error = why == engine::ReadFailure::kMissing     ? "there is no such file"
                 : why == engine::ReadFailure::kNotAFile  ? "it is not a regular file"
                 : why == engine::ReadFailure::kNoPermission ? "it may not be read"
                                                           : "it cannot be read";
        return nullptr;
    }
    auto replay = std::make_shared<Replay>();
    if (!Replay::Decode(*bytes, replay.get(), error)) return nullptr;
    if (std::string refusal = LevelReplay::Refusal(*replay); !refusal.empty()) {
        *error = refusal;
        return nullptr;
    }
    return replay;
}

void PrintReplayResult(const Replay& replay) {
    GameManager* level = GameManager::Instance.get();
    if (!LevelReplay::PlaybackDone() || !level) {
        std::printf("replay: the level did not play to the replay's end (recorded score %d)\n", replay.score);
        return;
    }
    const int score = static_cast<int>(std::trunc(level->manobraScore()));
    engine::Vector2 at = level->car && level->car->chassi ? level->car->chassi->position() : engine::Vector2{};
    std::printf("replay: score %d, medals %d, car at (%.3f, %.3f); recorded: score %d, medals %d, car at (%.3f, %.3f)\n",
                score, level->medalCount(), at.x, at.y, replay.score, replay.medals, replay.finalX, replay.finalY);
}

}  // namespace

int Run(const Options& o) {
    using namespace engine;
    Application::SetHeadless(o.headless);
    Application::SetDebugBuild(o.dev);
    Application::SetAutoplay(o.autoplay);
    Application::SetContentPath(ContentLocator::Locate(o.contentDir));
    if (!o.dataDir.empty()) Application::SetPersistentDataPath(o.dataDir);
    // From the second start on, the large pictures are read back decoded instead of inflated again.
    PictureCache::SetFolder(o.pictureCacheOff          ? ""
                            : !o.pictureCache.empty() ? o.pictureCache
                                                      : PictureCache::DefaultFolder());
    PictureCache::PruneInBackgroundIfDue();
    Application::SetStartLevel(o.world, o.level);
    // Headless runs are reproducible: a fixed seed unless one is given.
    Random::InitState(o.seedGiven || o.headless ? o.seed : static_cast<uint32_t>(SDL_GetPerformanceCounter()));

    RunTeardown teardown;
    if (!o.trace.empty()) {
        if (!Trace::Open(o.trace)) {
            std::fprintf(stderr, "bramblix: cannot write the trace file %s\n", o.trace.c_str());
            return 1;
        }
        teardown.traceOpen = true;
    }
    if (!std::filesystem::is_directory(Application::contentPath())) {
        std::fprintf(stderr, "bramblix: no content folder at %s\n", Application::contentPath().c_str());
        return 1;
    }
    Log::Info("Content from " + Application::contentPath());
    ProjectSettings::Load();
    RegisterAllTypes();
    if (std::string problem = StartLevelProblem(o.world, o.level); !problem.empty()) {
        std::fprintf(stderr, "bramblix: %s\n%s", problem.c_str(), UsageText());
        Trace::Close();
        return 2;
    }

    std::string error;
    Display::SetRememberWindow(!o.headless, !o.sizeGiven);
    if (!Display::Init(o.width, o.height, o.headless, "Bramblix", &error)) {
        if (o.headless) {
            std::fprintf(stderr, "bramblix: %s\n", error.c_str());
            return 1;
        }
        Log::Info("No display (" + error + "); running headless");
        Application::SetHeadless(true);
        if (!Display::Init(o.width, o.height, true, "Bramblix", &error)) {
            std::fprintf(stderr, "bramblix: %s\n", error.c_str());
            return 1;
        }
    }
    teardown.displayOpen = true;
    const bool headless = Application::isHeadless();
    AudioDevice::Open();
    teardown.audioOpen = true;

    InputScript script;
    if (!o.inputScript.empty() && !script.Load(o.inputScript, &error)) {
        std::fprintf(stderr, "bramblix: %s\n", error.c_str());
        return 1;
    }

    std::string scene = o.scene.empty() ? kDefaultScene : o.scene;
    std::shared_ptr<const Replay> replay;
    if (!o.replay.empty()) {
        replay = LoadReplay(o.replay, &error);
        if (!replay) {
            std::fprintf(stderr, "bramblix: the replay %s cannot be played: %s\n", o.replay.c_str(), error.c_str());
            return 1;
        }
        scene = replay->scene;
        Application::SetStartLevel(replay->world, replay->level);
        GameManager::currentWorld = replay->world;
        GameManager::currentLevel = replay->level;
        LevelReplay::PlayNext(replay);
    }
    teardown.scenesStarted = true;
    if (!SceneManager::LoadSceneNow(scene)) {
        std::fprintf(stderr, "bramblix: the scene \"%s\" cannot be loaded (see the messages above)\n", scene.c_str());
        return 1;
    }

    // A headless run without a limit would never end; give it a few seconds of play.
    long frameLimit = o.frames;
    if (headless && frameLimit <= 0 && o.seconds <= 0) frameLimit = static_cast<long>(10.0 / o.dt);
    // A headless replay runs to its end, with room for the start-up scenes before the level.
    if (replay && headless && o.frames <= 0 && o.seconds <= 0) {
        frameLimit = static_cast<long>(replay->frameCount()) + static_cast<long>(30.0 / o.dt);
    }

    auto last = std::chrono::steady_clock::now();
    double lastPrefsSave = 0.0;
    SceneWatcher watcher;
    std::string watched;
    auto lastWatch = last;
    long frame = 0;
    // For the start-up bench only (the variable keeps every other trace free of clock readings): the moment the
    // main menu's first frame is done, on the system's monotonic clock, and the CPU time spent to get there.
    bool timeMenu = std::getenv("BRAMBLIX_TRACE_MENU_TIME") != nullptr;
    while (true) {
        float dt;
        if (headless || o.dtGiven) {
            dt = static_cast<float>(o.dt);
        } else {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            // A stall (window dragged, debugger) must not turn into a huge physics leap.
            dt = std::min(std::max(dt, 0.0f), 0.1f);
            // On a grid of 1/3840 s, so the level's recording keeps every step in a byte or two.
            dt = Replay::QuantizeStep(dt);
        }
        // A replay is stepped as it was recorded, so a run driven in a window replays exactly too.
        float replayStep = 0.0f;
        if (LevelReplay::NextStep(&replayStep)) dt = replayStep;
        Input::Driver::BeginFrame(dt);
        bool open = Display::PumpEvents();
        script.Apply(Time::frameCount(), Display::height());
        // A headless run draws only the frames someone will look at; everything else still runs.
        const bool everyShot = o.screenshotEvery > 0 && frame % o.screenshotEvery == 0;
        const bool drawn = !headless || everyShot || (!o.screenshot.empty() && frameLimit > 0 && frame + 1 >= frameLimit) ||
                           Input::GetKeyDown(KeyCode::F12);
        RenderSystem::Get().SetDrawScreen(drawn);
        const bool menuFrame = timeMenu && SceneManager::activeSceneName() == "MainMenu";
        Runtime::Get().RunFrame(dt);
        if (menuFrame) {
            timespec wall{}, cpu{};
            clock_gettime(CLOCK_MONOTONIC, &wall);
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            Trace::Write("menu_time", {{"monotonic_ns", wall.tv_sec * 1000000000LL + wall.tv_nsec},
                                       {"cpu_ns", cpu.tv_sec * 1000000000LL + cpu.tv_nsec}});
            timeMenu = false;
        }
        // The silent headless device advances by the exact step so sample positions never drift.
        AudioDevice::Advance(replayStep > 0.0f ? static_cast<double>(replayStep)
                             : headless || o.dtGiven ? o.dt
                                                     : static_cast<double>(dt));

        ++frame;
        bool lastFrame = !open || Application::QuitRequested() || (frameLimit > 0 && frame >= frameLimit) ||
                         (o.seconds > 0 && Time::unscaledTime() >= o.seconds - 1e-6) ||
                         (replay && headless && LevelReplay::PlaybackDone());
        if (o.screenshotEvery > 0 && (frame - 1) % o.screenshotEvery == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "frame_%06ld.png", frame - 1);
            WriteScreenshot(o.screenshotDir + "/" + name);
        }
        if (lastFrame && !o.screenshot.empty()) {
            if (!drawn) {
                RenderSystem::Get().SetDrawScreen(true);
                RenderSystem::Get().Render();
            }
            WriteScreenshot(o.screenshot);
        }
        Display::Present();
        if (Time::unscaledTime() - lastPrefsSave >= 1.0) {
            PlayerPrefs::Save();
            lastPrefsSave = Time::unscaledTime();
        }
        if (lastFrame) break;
        if (o.watch) WatchScene(watcher, watched, lastWatch);
    }

    if (replay && headless) PrintReplayResult(*replay);
    PlayerPrefs::Save();
    // The objects go first, so that what their teardown reports (contacts ending, hints hiding) comes before the
    // run's last line.
    Runtime::Get().Reset();
    teardown.scenesStarted = false;
    Trace::Write("exit", {{"frames", frame}});
    return 0;
}

}  // namespace bramblix
