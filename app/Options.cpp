/*
 * Turns the argument list into an Options value in one pass from left to right, checking each
 * value as it is read and stopping at the first bad one. Rules that join several options are
 * tested after the pass, so their order on the command line does not matter. Whether a world and
 * level exist depends on the loaded catalog, so StartLevelProblem checks that in a separate, later
 * step.
 */
#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/config/BramblixSettings.h"

namespace bramblix {
namespace {

// Succeeds only if strtol uses up the whole text: "12" gives 12, while "12x" and "" fail and leave
// out untouched. Signs pass, so each caller checks its own range.
bool ParseLong(const char* text, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an earlier error
    // would otherwise make a good number fail.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// The smallest step --dt accepts. The usage text and the error message spell out the same 0.0001,
// so all three must change together.
constexpr double kMinDt = 1e-4;

bool ParseDouble(const char* text, double& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    // strtod also reads "inf" and "nan". A NaN makes every comparison false, so a caller's test
    // such as s <= 0 would let it through without the isfinite check.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// Printed to stdout for --help and to stderr after a refused command line. The defaults and limits
// in it are written by hand, so a change in the parser or in Options has to be repeated here.
const char* UsageText() {
    return "usage: bramblix [options]\n"
           "  --headless              no window and no audio device; fixed 1/60 s frames unless --dt is given\n"
           "  --scene NAME            start in this scene (through start-up, as a scene started directly would)\n"
           "  --world W --level L     with --scene: the level indices to announce (a level of the catalog)\n"
           "  --frames N              stop after N frames (headless); --seconds S after S seconds of\n"
           "                          real (unscaled) time, so paused popups do not stop the count\n"
           "  --dt SECONDS            the fixed frame step of a headless run (0.0001 to 1)\n"
           "  --input FILE            replay an input script\n"
           "  --replay FILE           play a recorded level run (with --headless: run it and print the\n"
           "                          score it reaches)\n"
           "  --autoplay              a simple driver plays the level\n"
           "  --trace FILE            write the trace (one JSON object a line)\n"
           "  --screenshot FILE       write the last frame as PNG\n"
           "  --screenshot-every N --screenshot-dir DIR   write every Nth frame into DIR\n"
           "  --size WxH              window or headless surface size (default 1280x720)\n"
           "  --data-dir DIR          persistent data directory (saves, preferences)\n"
           "  --content-dir DIR       where the game's content lives (default: beside the executable, its\n"
           "                          prefix's share/bramblix/content, or the source tree's content/)\n"
           "  --picture-cache DIR     keep decoded pictures in DIR (default: the user's cache folder,\n"
           "                          bramblix/pictures); \"off\" decodes every picture at every start\n"
           "  --seed N                random seed\n"
           "  --dev                   development build behaviour (debug flag on, on-screen log, gizmos)\n"
           "  --watch                 reload the current scene when its file or a prefab it uses changes\n"
           "  --help, --version\n";
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string* error) {
    Options o;
    // Each refusal leaves through here, so a caller gets either a complete Options or nullopt,
    // never a half-filled one. The reason is stored only if the caller passed a string for it.
    auto fail = [&](const std::string& why) -> std::optional<Options> {
        if (error) *error = why;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. The text itself is not examined: in "--scene --dev" the scene is named "--dev".
        auto value = [&](const char*& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--watch") {
            o.watch = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--scene") {
            if (!value(v) || !*v) return fail("--scene needs a scene name");
            o.scene = v;
        } else if (a == "--world" || a == "--level") {
            long n;
            // The tests run from left to right, so n is compared only after ParseLong has set it.
            // The upper bound also keeps the cast to int exact.
            if (!value(v) || !ParseLong(v, n) || n < 0 || n > 100000) return fail(a + " needs a number from 0");
            (a == "--world" ? o.world : o.level) = static_cast<int>(n);
        } else if (a == "--frames") {
            long n;
            if (!value(v) || !ParseLong(v, n) || n < 1) return fail("--frames needs a positive number");
            o.frames = n;
        } else if (a == "--seconds") {
            double s;
            if (!value(v) || !ParseDouble(v, s) || s <= 0) return fail("--seconds needs a positive number");
            o.seconds = s;
        } else if (a == "--dt") {
            // Below a tenth of a millisecond a run of any length takes for ever (and its frame count overflows).
            double s;
            if (!value(v) || !ParseDouble(v, s) || s < kMinDt || s > 1) {
                return fail("--dt needs a step from 0.0001 to 1 seconds");
            }
            o.dt = s;
            // Kept apart from the step itself because --dt 0.0166 and the default look alike to
            // the runner, which uses a fixed step in a window only when one was given.
            o.dtGiven = true;
        } else if (a == "--input") {
            if (!value(v) || !*v) return fail("--input needs a file");
            o.inputScript = v;
        } else if (a == "--replay") {
            if (!value(v) || !*v) return fail("--replay needs a file");
            o.replay = v;
        } else if (a == "--trace") {
            if (!value(v) || !*v) return fail("--trace needs a file");
            o.trace = v;
        } else if (a == "--screenshot") {
            if (!value(v) || !*v) return fail("--screenshot needs a file");
            o.screenshot = v;
        } else if (a == "--screenshot-every") {
            long n;
            if (!value(v) || !ParseLong(v, n) || n < 1) return fail("--screenshot-every needs a positive number");
            o.screenshotEvery = static_cast<int>(n);
        } else if (a == "--screenshot-dir") {
            if (!value(v) || !*v) return fail("--screenshot-dir needs a folder");
            o.screenshotDir = v;
        } else if (a == "--size") {
            if (!value(v)) return fail("--size needs WxH");
            std::string s = v;
            size_t x = s.find('x');
            long w, h;
            // "1280x720" splits at index 4 into "1280" and "720". Only the first x splits, so
            // "1280x720x2" leaves "720x2", which ParseLong refuses, as it does the empty half of
            // "x720".
            if (x == std::string::npos || !ParseLong(s.substr(0, x).c_str(), w) ||
                !ParseLong(s.substr(x + 1).c_str(), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
                return fail("--size needs WxH, for example 1280x720");
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.sizeGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v) || !*v) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--picture-cache") {
            if (!value(v) || !*v) return fail("--picture-cache needs a folder or \"off\"");
            // Only the exact word "off" disables the cache; a folder of that name can still be
            // given as "./off".
            o.pictureCacheOff = std::string(v) == "off";
            o.pictureCache = o.pictureCacheOff ? "" : v;
        } else if (a == "--content-dir") {
            if (!value(v) || !*v) return fail("--content-dir needs a folder");
            o.contentDir = v;
        } else if (a == "--seed") {
            long n;
            // The upper bound is the largest 32-bit unsigned value, so the cast keeps the seed
            // exact.
            if (!value(v) || !ParseLong(v, n) || n < 0 || n > 4294967295L) return fail("--seed needs a number");
            o.seed = static_cast<unsigned>(n);
            // Without this flag a windowed run takes its seed from the performance counter, not
            // from the default in Options.
            o.seedGiven = true;
        } else {
            return fail("unknown option " + a);
        }
    }
    // Both sides are booleans, so they differ when just one option was given: an interval of 10
    // with no folder is true against false and is refused, while neither or both pass.
    if ((o.screenshotEvery > 0) != !o.screenshotDir.empty()) {
        return fail("--screenshot-every and --screenshot-dir go together");
    }
    // -1 means not given, so an explicit 0 counts as given and needs a scene too.
    if ((o.world >= 0 || o.level >= 0) && o.scene.empty()) return fail("--world and --level go with --scene");
    return o;
}

// Run calls this after the content path is set and the types are registered, because it reads the
// default settings. The world is checked before the level, since the number of levels comes from
// that world's entry.
std::string StartLevelProblem(int world, int level) {
    // An ordinary start returns here, before the settings are touched.
    if (world < 0 && level < 0) return {};
    auto settings = BramblixSettings::GetDefaultSettings();
    const auto* worlds = settings ? settings->worldCollection.get() : nullptr;
    if (!worlds) return "--world and --level need the world catalog, which cannot be loaded";
    // With --level 3 alone, world is -1 and becomes 0, so world 0, level 3 is checked.
    const int w = std::max(world, 0), l = std::max(level, 0);
    // The size test must come first: with 4 worlds, w = 4 stops there and the slot is not read. An
    // empty slot is refused as well, because the levels are read through it below.
    if (static_cast<size_t>(w) >= worlds->worlds.size() || !worlds->worlds[static_cast<size_t>(w)]) {
        return "--world " + std::to_string(w) + " is not in the world catalog (it has " +
               std::to_string(worlds->worlds.size()) + " worlds)";
    }
    const size_t levels = worlds->worlds[static_cast<size_t>(w)]->levels.size();
    if (static_cast<size_t>(l) >= levels) {
        return "--level " + std::to_string(l) + " is not in world " + std::to_string(w) + " (it has " +
               std::to_string(levels) + " levels)";
    }
    return {};
}

}  // namespace bramblix
