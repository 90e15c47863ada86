/*
 * Sends each log line to stderr, the trace and the attached sinks, in that order. The level
 * functions all go through Write, and the sinks live in one static state keyed by token.
 * LogCapture is such a sink, attached by its constructor and detached by its destructor.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

#include "engine/core/Trace.h"

namespace engine {
namespace {
struct LogState {
    std::map<int, Log::Sink> sinks;
    int nextToken = 1;
    bool stderrEnabled = true;
    bool writing = false;  // a sink that logs must not recurse forever
};
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (state.stderrEnabled) {
        // A string_view need not end in a null byte, so the length is passed along.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
    }
    if (Trace::Enabled()) {
        Trace::Write("log", {{"level", LogLevelName(level)}, {"message", std::string(message)}});
    }
    // A line logged from inside a sink has already reached stderr and the trace; it just goes to
    // no sink.
    if (state.writing) return;
    state.writing = true;
    // Copy so that a sink may remove itself while being called.
    auto sinks = state.sinks;
    // The map runs in token order, so sinks are called in the order they were added. One removed
    // during this pass may still get this line from the copy.
    for (auto& [token, sink] : sinks) sink(level, message);
    state.writing = false;
}

// Tokens count up from 1 and are not reused after removal, so an old token cannot remove a newer
// sink.
int Log::AddSink(Sink sink) {
    LogState& state = State();
    int token = state.nextToken++;
    state.sinks.emplace(token, std::move(sink));
    return token;
}

void Log::RemoveSink(int token) { State().sinks.erase(token); }

void Log::SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }

LogCapture::LogCapture() {
    // The sink holds this, which is why a capture must not be copied. The text is stored as a
    // string because the view may not outlive the call.
    token_ = Log::AddSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::RemoveSink(token_); }

// An empty fragment matches as soon as one line has been captured.
bool LogCapture::Contains(std::string_view fragment) const {
    for (const Line& line : lines_) {
        if (line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const Line& line : lines_) n += line.level == level ? 1 : 0;
    return n;
}

}  // namespace engine
