#pragma once
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The one reader of what a run wrote as JSON lines (the trace, the analytics log). A line that is not JSON
// throws, so a test never passes over a broken trace; empty lines are skipped.
namespace testsupport {

inline std::vector<nlohmann::json> ReadJsonLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// The lines of one event kind, in order.
inline std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& trace, const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& l : trace) {
        if (l.value("event", "") == event) out.push_back(l);
    }
    return out;
}

inline std::vector<nlohmann::json> ReadTraceEvents(const std::string& path, const std::string& event) {
    return Events(ReadJsonLines(path), event);
}

}  // namespace testsupport
