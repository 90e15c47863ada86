#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

// The engine log. Every line goes to stderr (unless muted), to the trace as a "log" event, and to any
// sinks that are attached (tests capture lines this way, the on-screen log listens this way).
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Returns a token to pass to RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int token);

    // Headless tests mute stderr so their output stays readable; sinks and the trace still see every line.
    static void SetStderrEnabled(bool enabled);
};

// Collects log lines while alive; for tests.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int token_ = 0;
};

}  // namespace engine
