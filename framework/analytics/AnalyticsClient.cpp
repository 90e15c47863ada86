/*
 * Turns each reported event into one line of JSON text, queues it in memory and appends the queue
 * to a file in batches. LogEvent builds and stamps the line at once, so it keeps the time of its
 * call even when it is written seconds later. Flush empties the queue: LogEvent calls it on a full
 * batch, EndFrame when the oldest line has waited long enough.
 */
#include "framework/analytics/AnalyticsClient.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/runtime/Runtime.h"

namespace OrvandiLib::Analytics {
namespace {

// UTC wall-clock time with milliseconds, the way event times are read back by people.
std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps the part below one second, which strftime cannot print: 1738346645120 ms
    // gives 120, appended as ".120".
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(millis));
    return out;
}

nlohmann::json ParametersJson(const std::vector<EventParameter>& parameters) {
    nlohmann::json list = nlohmann::json::array();
    for (const EventParameter& p : parameters) {
        nlohmann::json entry;
        entry["name"] = p.name;
        // The visitor is compiled for each alternative, so numbers stay JSON numbers and text
        // becomes a JSON string.
        std::visit([&](const auto& v) { entry["value"] = v; }, p.value);
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

AnalyticsClient& AnalyticsClient::Get() {
    static AnalyticsClient client;
    // Set before AddSystem runs, so a nested call to Get would not add the client twice.
    static bool plugged = false;
    if (!plugged) {
        plugged = true;
        engine::Runtime::Get().AddSystem(&client);
    }
    return client;
}

std::string AnalyticsClient::FilePath() {
    return (std::filesystem::path(engine::Application::persistentDataPath()) / kFileName).string();
}

void AnalyticsClient::LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) {
    nlohmann::json params = ParametersJson(parameters);
    engine::Trace::Write("analytics", {{"name", name}, {"parameters", params}});
    nlohmann::json line{{"name", name}, {"parameters", std::move(params)}, {"time", UtcNow()}};
    // Only the first event of an empty queue starts the clock. Events at 3 s and 9 s both go out
    // at the first frame end from 13 s on.
    if (pending_.empty()) oldestPendingAt_ = engine::Time::unscaledTime();
    pending_.push_back(line.dump());
    if (pending_.size() >= kBatchSize) Flush();
}

void AnalyticsClient::EndFrame() {
    if (!pending_.empty() && engine::Time::unscaledTime() - oldestPendingAt_ >= kFlushSeconds) Flush();
}

void AnalyticsClient::Flush() {
    if (pending_.empty()) return;
    const std::string path = FilePath();
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (const std::string& line : pending_) out << line << '\n';
    out.flush();
    // Tested after the flush, so it catches a failed open as well as buffered text that could not
    // be written.
    if (!out) {
        // Analytics must never stop the game; say it once and drop the batch.
        if (!reportedWriteFailure_) engine::Log::Warning("Analytics events could not be written to " + path);
        reportedWriteFailure_ = true;
    }
    pending_.clear();
}

}  // namespace OrvandiLib::Analytics
