/*
 * Appends trace events to a single process-wide file, one JSON line each. Open closes the previous
 * file first, so at most one is open, and a failed open leaves tracing off. Write stamps the line
 * from Time, adds the caller's fields and flushes, so finished lines can be read while the program
 * still runs.
 */
#include "engine/core/Trace.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"

namespace engine {
namespace {
std::FILE*& File() {
    static std::FILE* file = nullptr;
    return file;
}
}  // namespace

bool Trace::Open(const std::string& path) {
    Close();
    File() = std::fopen(path.c_str(), "wb");
    return File() != nullptr;
}

void Trace::Close() {
    if (File()) {
        std::fclose(File());
        File() = nullptr;
    }
}

bool Trace::Enabled() { return File() != nullptr; }

void Trace::Write(const std::string& event, const nlohmann::json& fields) {
    std::FILE* file = File();
    if (!file) return;
    nlohmann::ordered_json line;
    line["frame"] = Time::frameCount();
    // Rounded to the microsecond so that traces compare byte for byte across runs and builds.
    line["time"] = std::round(static_cast<double>(Time::time()) * 1e6) / 1e6;
    line["event"] = event;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    }
    // The replace handler turns invalid UTF-8 into a replacement character; the default handler
    // would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

}  // namespace engine
