/*
 * Holds the process-wide settings in one static AppState that the accessors read and write. Most
 * are plain values; the data path is worked out on first request unless one was set earlier.
 * Nothing here locks, so calls from several threads need ordering by the caller.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {
struct AppState {
    std::string dataPath;
    std::string contentPath = "content";
    bool debug = false;
    bool headless = false;
    bool playing = true;
    bool quit = false;
    int startWorld = -1;
    int startLevel = -1;
    bool autoplay = false;
};
// Built on first call, so it is ready even for code that runs during static initialisation.
AppState& State() {
    static AppState state;
    return state;
}

// An empty variable counts as unset. With neither variable usable, the result is relative to the
// working directory.
std::string DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/bramblix";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/bramblix";
    return "bramblix-data";
}
}  // namespace

// An empty dataPath means not yet decided; once filled, the environment is not consulted again.
// The directory is requested on each call, and the error_code overload keeps a filesystem failure
// from throwing.
const std::string& Application::persistentDataPath() {
    AppState& state = State();
    if (state.dataPath.empty()) state.dataPath = DefaultDataPath();
    std::error_code ec;
    std::filesystem::create_directories(state.dataPath, ec);
    return state.dataPath;
}

// Trailing slashes go, but a lone "/" stays: "/tmp/save//" becomes "/tmp/save". An empty path
// brings back the default at the next read.
void Application::SetPersistentDataPath(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    State().dataPath = p;
}

const std::string& Application::contentPath() { return State().contentPath; }
void Application::SetContentPath(const std::string& path) { State().contentPath = path; }

bool Application::isDebugBuild() { return State().debug; }
void Application::SetDebugBuild(bool debug) { State().debug = debug; }

bool Application::isPlaying() { return State().playing; }
void Application::SetPlaying(bool playing) { State().playing = playing; }

bool Application::isHeadless() { return State().headless; }
void Application::SetHeadless(bool headless) { State().headless = headless; }

int Application::startWorld() { return State().startWorld; }
int Application::startLevel() { return State().startLevel; }
void Application::SetStartLevel(int world, int level) {
    State().startWorld = world;
    State().startLevel = level;
}
bool Application::autoplay() { return State().autoplay; }
void Application::SetAutoplay(bool autoplay) { State().autoplay = autoplay; }

// Only raises a flag, which stays up until ResetQuit.
void Application::Quit() { State().quit = true; }
bool Application::QuitRequested() { return State().quit; }
void Application::ResetQuit() { State().quit = false; }

}  // namespace engine
