#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// The structured trace: one JSON object a line, {"frame":N,"time":T,"event":"…",…}. Tests and tools read it
// instead of scraping the screen. Writing is a no-op unless a file is open.
class Trace {
public:
    static bool Open(const std::string& path);
    static void Close();
    static bool Enabled();
    // fields are merged after frame, time and event; keep them small and flat.
    static void Write(const std::string& event, const nlohmann::json& fields = nlohmann::json::object());
};

}  // namespace engine
