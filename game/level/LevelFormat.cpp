/*
 * Turns numbers into text through independent functions that keep no state.
 */
#include "game/level/LevelFormat.h"

#include <cmath>
#include <cstdio>

#include "framework/ui/ProgressBar.h"

namespace LevelFormat {

std::string Truncated(float value) {
    double t = std::trunc(static_cast<double>(value));
    if (t == 0.0) t = 0.0;  // -0.5 truncates to a plain 0
    // Ample room: the largest float has 39 digits before the point.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", t);
    return buf;
}

std::string N0(float value) { return OrvandiLib::UI::FormatNumber(value, "N0"); }

std::string EventName(const std::string& pattern, int world, int level) {
    std::string out = pattern;
    auto replace = [&out](const std::string& token, int v) {
        for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at)) {
            std::string s = std::to_string(v);
            out.replace(at, token.size(), s);
            // Steps past the inserted digits, so the search goes on behind them.
            at += s.size();
        }
    };
    replace("{0}", world);
    replace("{1}", level);
    return out;
}

std::string MinutesSeconds(float seconds) {
    // Rounding comes before the split, so 59.9996 becomes 60000 ms and shows "01:00". Negative
    // times show "00:00", and minutes wrap at 60, so 3600 seconds also show "00:00".
    long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    if (ms < 0) ms = 0;
    long long whole = ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", (whole / 60) % 60, whole % 60);
    return buf;
}

}  // namespace LevelFormat
