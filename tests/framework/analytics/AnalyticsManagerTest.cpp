/*
 * Tests the path of an analytics event from the service component to the log, the trace and the
 * events file. The service refreshes user properties at most every so often in game time, while a
 * shared client collects events and writes them when a batch is full, when it has waited long
 * enough in real time, or when the runtime is reset. Each test gets its own data directory and an
 * empty scene, and moves the clock by running frames.
 */
#include "framework/analytics/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "framework/FrameworkTypes.h"
#include "support/TraceReader.h"

using OrvandiLib::Analytics::AnalyticsClient;
using OrvandiLib::Analytics::AnalyticsManager;

namespace {

std::vector<nlohmann::json> JsonLines(const std::filesystem::path& file) {
    return testsupport::ReadJsonLines(file.string());
}

class AnalyticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();  // flushes what earlier tests left, into their own directory
        OrvandiLib::RegisterFrameworkTypes();
        // The test's name is part of the path, so tests do not read each other's events file. What
        // an aborted run left there is removed next.
        data_ = std::filesystem::temp_directory_path() /
                ("bramblix-analytics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        oldData_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(data_.string());
        wasDebug_ = engine::Application::isDebugBuild();
        engine::Runtime::Get().CreateEmptyScene("Load");
    }
    void TearDown() override {
        // Must come before the path is restored and the directory deleted: the reset writes
        // pending events, and they belong in this test's directory.
        engine::Runtime::Get().Reset();
        engine::Time::SetTimeScale(1.0f);
        engine::Application::SetDebugBuild(wasDebug_);
        engine::Application::SetPersistentDataPath(oldData_);
        std::filesystem::remove_all(data_);
    }
    AnalyticsManager* Service(int* refreshes) {
        auto* service = engine::GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
        // The callback keeps the caller's pointer, so the counter has to outlive the sending of
        // events. With null no callback is set.
        if (refreshes) service->OnUpdateUserProperties = [refreshes] { ++*refreshes; };
        return service;
    }
    // Frames of a quarter second keep the clock's sums exact, so the 5 s boundary is tested as it is.
    static void RunUntil(float gameTime) {
        while (engine::Time::time() < gameTime) engine::Runtime::Get().RunFrame(0.25f);
    }
    std::filesystem::path events() const { return data_ / AnalyticsClient::kFileName; }

    std::filesystem::path data_;
    std::string oldData_;
    bool wasDebug_ = false;
};

TEST_F(AnalyticsManagerTest, DisabledSendingDoesNothingAtAll) {
    engine::Application::SetDebugBuild(true);
    int refreshes = 0;
    AnalyticsManager* service = Service(&refreshes);
    // After 10 s a refresh is long due, so a count of 0 below comes from the disabled sending and
    // not from the clock.
    RunUntil(10.0f);
    service->DisableEventSending();
    engine::LogCapture log;
    // The client is shared, so its count is compared with this starting value rather than with 0.
    size_t pending = AnalyticsClient::Get().pendingCount();
    service->SendEvent("W0L0_Start");
    service->UpdateUserProperties();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(AnalyticsClient::Get().pendingCount(), pending);

    service->EnableEventSending();
    service->SendEvent("W0L0_Start");
    EXPECT_TRUE(log.Contains("Event W0L0_Start"));
    // The refresh held back so far comes with the first event that is really sent.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(AnalyticsClient::Get().pendingCount(), pending + 1);
}

TEST_F(AnalyticsManagerTest, UserPropertiesRefreshAtMostOnceEveryFiveSeconds) {
    int refreshes = 0;
    AnalyticsManager* service = Service(&refreshes);
    struct Step {
        float time;
        int refreshesAfter;
    };
    // The clock starts at 0, so the first refresh needs more than 5 s of play; exactly 5 s is not enough.
    const Step steps[] = {{1.0f, 0}, {5.0f, 0}, {5.5f, 1}, {8.5f, 1}, {10.5f, 1}, {10.75f, 2}, {11.0f, 2}, {16.0f, 3}};
    // The event at 5.5 refreshes, so 10.5 is exactly 5 s later and still too early, while 10.75 is
    // enough. The next refresh is possible after 15.75, which the event at 16 meets.
    for (const Step& s : steps) {
        RunUntil(s.time);
        service->SendEvent("tick");
        EXPECT_EQ(refreshes, s.refreshesAfter) << "at " << s.time;
    }
}

TEST_F(AnalyticsManagerTest, GameTimeNotRealTimeCountsForTheRefresh) {
    int refreshes = 0;
    AnalyticsManager* service = Service(&refreshes);
    engine::Time::SetTimeScale(0.0f);
    // Game time stands still at scale 0, so RunUntil would never return. The 40 frames make 10 s
    // of real time, twice the refresh interval.
    for (int i = 0; i < 40; ++i) engine::Runtime::Get().RunFrame(0.25f);
    service->SendEvent("paused");
    EXPECT_EQ(refreshes, 0);
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(AnalyticsManagerTest, EventsAreTracedAndWrittenInBatchesToTheEventsFile) {
    const std::filesystem::path trace = data_ / "trace.jsonl";
    ASSERT_TRUE(engine::Trace::Open(trace.string()));
    AnalyticsManager* service = Service(nullptr);
    service->SendEvent("W1L4_Start");
    service->SendEvent("shop", {{"item", "capacete"}, {"price", 250}, {"discount", 0.5}});
    // Closed before reading, so the trace file is complete.
    engine::Trace::Close();

    std::vector<nlohmann::json> traced;
    for (const auto& line : JsonLines(trace)) {
        // The trace may hold events of other kinds, so only the analytics ones are kept.
        if (line["event"] == "analytics") traced.push_back(line);
    }
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0]["name"], "W1L4_Start");
    EXPECT_EQ(traced[1]["parameters"][1], (nlohmann::json{{"name", "price"}, {"value", 250}}));

    // Kept back until the batch is due: 10 s of real time after its first event.
    EXPECT_FALSE(std::filesystem::exists(events()));
    engine::Time::SetTimeScale(0.0f);  // a pause does not hold the batch back
    // 39 frames of 0.25 s make 9.75 s, just short of the limit; the single frame after the check
    // brings it to 10.
    for (int i = 0; i < 39; ++i) engine::Runtime::Get().RunFrame(0.25f);
    EXPECT_FALSE(std::filesystem::exists(events()));
    engine::Runtime::Get().RunFrame(0.25f);
    engine::Time::SetTimeScale(1.0f);
    auto lines = JsonLines(events());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "W1L4_Start");
    // An event sent without parameters still gets the field, as an empty array.
    EXPECT_EQ(lines[0]["parameters"], nlohmann::json::array());
    EXPECT_EQ(lines[1]["name"], "shop");
    EXPECT_EQ(lines[1]["parameters"],
              nlohmann::json::parse(R"([{"name":"item","value":"capacete"},{"name":"price","value":250},
                                        {"name":"discount","value":0.5}])"));
    ASSERT_TRUE(lines[1]["time"].is_string());
    // The time differs on every run, so only its length is compared with that of a sample in the
    // same format.
    EXPECT_EQ(lines[1]["time"].get<std::string>().size(), std::string("2025-01-31T18:04:05.120Z").size());
    EXPECT_EQ(AnalyticsClient::Get().pendingCount(), 0u);
}

TEST_F(AnalyticsManagerTest, AFullBatchIsWrittenAtOnceAndTheRestAtTeardown) {
    AnalyticsManager* service = Service(nullptr);
    // No frame runs in this loop, so the write comes from the full batch and not from waiting. The
    // three events beyond it stay pending.
    for (size_t i = 0; i < AnalyticsClient::kBatchSize + 3; ++i) service->SendEvent("e" + std::to_string(i));
    EXPECT_EQ(JsonLines(events()).size(), AnalyticsClient::kBatchSize);
    engine::Runtime::Get().Reset();  // what the runner does at exit
    auto lines = JsonLines(events());
    ASSERT_EQ(lines.size(), AnalyticsClient::kBatchSize + 3);
    // Numbering starts at 0, so the last of kBatchSize + 3 events is kBatchSize + 2. Finding it at
    // the end shows that the reset added to the file and kept the order.
    EXPECT_EQ(lines.back()["name"], "e" + std::to_string(AnalyticsClient::kBatchSize + 2));
}

TEST_F(AnalyticsManagerTest, OnlyDebugBuildsEchoEvents) {
    for (bool debug : {false, true}) {
        // Each round starts with a fresh runtime and scene, so the service of the first round is
        // gone before the second sends.
        engine::Runtime::Get().Reset();
        engine::Runtime::Get().CreateEmptyScene("Load");
        engine::Application::SetDebugBuild(debug);
        AnalyticsManager* service = Service(nullptr);
        engine::LogCapture log;
        service->SendEvent("W0L2_Complete");
        // One comparison covers both rounds: the line must be missing in a release build and
        // present in a debug build.
        EXPECT_EQ(log.Contains("Event W0L2_Complete"), debug);
    }
}

}  // namespace
