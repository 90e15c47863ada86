#pragma once
#include <string>
#include <variant>
#include <vector>

#include "engine/runtime/EngineSystem.h"

namespace OrvandiLib::Analytics {

// One named value sent along with an event.
struct EventParameter {
    std::string name;
    std::variant<long long, double, std::string> value;

    EventParameter(std::string name_, long long v) : name(std::move(name_)), value(v) {}
    EventParameter(std::string name_, int v) : name(std::move(name_)), value(static_cast<long long>(v)) {}
    EventParameter(std::string name_, double v) : name(std::move(name_)), value(v) {}
    EventParameter(std::string name_, std::string v) : name(std::move(name_)), value(std::move(v)) {}
    EventParameter(std::string name_, const char* v) : name(std::move(name_)), value(std::string(v)) {}
};

// The studio's own analytics client. Nothing leaves the machine: every event is traced at once and kept,
// in batches, as one JSON line in analytics.jsonl in the persistent data directory:
//   {"name":"W0L0_Start","parameters":[{"name":"score","value":12}],"time":"2025-01-31T18:04:05.120Z"}
// A batch is written when it is full, when its oldest event has waited kFlushSeconds of real time, and when
// the engine is torn down (exit).
class AnalyticsClient final : public engine::EngineSystem {
public:
    static constexpr size_t kBatchSize = 20;
    static constexpr float kFlushSeconds = 10.0f;
    static constexpr const char* kFileName = "analytics.jsonl";

    // The one client, plugged into the frame on first use.
    static AnalyticsClient& Get();
    static std::string FilePath();

    void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters);
    // Appends the waiting events to the file now.
    void Flush();
    size_t pendingCount() const { return pending_.size(); }

    void EndFrame() override;
    void OnReset() override { Flush(); }

private:
    AnalyticsClient() = default;

    std::vector<std::string> pending_;
    float oldestPendingAt_ = 0.0f;
    bool reportedWriteFailure_ = false;
};

}  // namespace OrvandiLib::Analytics
