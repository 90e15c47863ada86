#pragma once
#include <string>

namespace engine {

// Process-wide facts the game may ask about: where content and persistent data live, whether this is a
// development run, and a way to ask the main loop to stop.
class Application {
public:
    // The persistent data directory: --data-dir, else $XDG_DATA_HOME/bramblix, else ~/.local/share/bramblix.
    // Created on first use.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);

    // Root of the authored content (scenes, prefabs, resources, sprites, audio, catalog.json).
    static const std::string& contentPath();
    static void SetContentPath(const std::string& path);

    // True with --dev: debug flag on, on-screen log, gizmos.
    static bool isDebugBuild();
    static void SetDebugBuild(bool debug);

    // False while the engine runs frames at edit time (baking): only behaviours that run in edit mode wake.
    static bool isPlaying();
    static void SetPlaying(bool playing);

    static bool isHeadless();
    static void SetHeadless(bool headless);

    // --world/--level: the level a directly started scene announces; -1 when not given.
    static int startWorld();
    static int startLevel();
    static void SetStartLevel(int world, int level);
    // --autoplay: a simple driver plays the level.
    static bool autoplay();
    static void SetAutoplay(bool autoplay);

    static void Quit();
    static bool QuitRequested();
    static void ResetQuit();
};

}  // namespace engine
