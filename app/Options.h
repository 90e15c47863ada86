#pragma once
#include <optional>
#include <string>

namespace bramblix {

// What the command line asked for.
struct Options {
    bool headless = false;
    std::string scene;           // empty: the default start scene
    int world = -1;
    int level = -1;
    long frames = -1;            // headless: stop after this many frames
    double seconds = -1.0;       // stop after this much unscaled (real) time
    double dt = 1.0 / 60.0;      // fixed frame step of a headless run
    bool dtGiven = false;
    std::string inputScript;
    std::string replay;          // a replay file to play
    bool autoplay = false;
    std::string trace;
    std::string screenshot;
    int screenshotEvery = 0;
    std::string screenshotDir;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;      // --size given: it wins over the remembered window size
    std::string dataDir;
    std::string contentDir;
    std::string pictureCache;    // the folder of decoded pictures; empty: the user's cache folder
    bool pictureCacheOff = false;
    unsigned seed = 1;
    bool seedGiven = false;
    bool dev = false;
    bool watch = false;          // reload the current scene when its files change on disk
    bool help = false;
    bool version = false;
};

// Parses argv; on a bad or unknown option returns nullopt with the reason in error.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string* error);
const char* UsageText();

// Once the content is reachable: why --world/--level name no level of the world catalog, empty when they do
// (or were not given). A missing --world or --level counts as 0.
std::string StartLevelProblem(int world, int level);

}  // namespace bramblix
