// The save file in memory, written and read back: ours against the runtime's own binary formatter under
// Mono, on the same graph (10 worlds of 50 levels, 20 inventory items), in one run. Prints both and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveSystem.h"
#include "game/config/BramblixSave.h"

using OrvandiLib::Saving::SaveGame;
using OrvandiLib::Saving::SaveSystem;

namespace {

// Keep in step with BenchRecord in tests/peer/Peer.cs.
BramblixSave BenchRecord() {
    BramblixSave save;
    save.Initialize();
    for (int w = 0; w < 10; ++w) {
        for (int l = 0; l < 50; ++l) {
            auto d = std::make_shared<SaveGame::LevelData>();
            d->unlocked = true;
            d->finished = (w * 50 + l) % 3 != 0;
            d->ranking->Set(0, d->finished);
            d->ranking->Set(1, l % 2 == 0);
            d->bestTime = 10.0f + static_cast<float>(l) * 0.25f;
            save.SetLevelData(w, l, d);
        }
    }
    for (int i = 0; i < 20; ++i) save.AddItemToInventory("item" + std::to_string(i), i + 1);
    save.AddToDefaultCurrency(12345);
    save.timePlayed = 3600.5f;
    return save;
}

void BM_SaveRoundTrip_Ours(benchmark::State& state) {
    BramblixSave save = BenchRecord();
    std::string error;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string stream = SaveSystem::Serialize(save);
        bytes = stream.size();
        auto back = SaveSystem::Deserialize(stream, &SaveSystem::MakeRecord<BramblixSave>, error);
        if (!back || back->levels->GetWorldCount() != 10) state.SkipWithError("the record did not come back");
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveRoundTrip_Ours)->Unit(benchmark::kMicrosecond);

// The runtime times itself (after warming up) so that starting Mono is not counted.
void BM_SaveRoundTrip_Runtime(benchmark::State& state) {
#if defined(BRAMBLIX_MONO) && defined(BRAMBLIX_PEER_EXE)
    for (auto _ : state) {
        std::string command = std::string("\"") + BRAMBLIX_MONO + "\" \"" + BRAMBLIX_PEER_EXE + "\" bench 400";
        FILE* pipe = popen(command.c_str(), "r");
        char line[256] = {};
        bool got = pipe && std::fgets(line, sizeof line, pipe);
        int status = pipe ? pclose(pipe) : -1;
        double ns = 0, bytes = 0;
        const char* at = got ? std::strstr(line, "\"ns_per_round\":") : nullptr;
        const char* size = got ? std::strstr(line, "\"bytes\":") : nullptr;
        if (status != 0 || !at || !size) {
            state.SkipWithError("the runtime's benchmark did not run");
            break;
        }
        ns = std::atof(at + 15);
        bytes = std::atof(size + 8);
        state.SetIterationTime(ns / 1e9);
        state.counters["bytes"] = bytes;
    }
#else
    state.SkipWithError("mono was not found when this was built");
#endif
}
BENCHMARK(BM_SaveRoundTrip_Runtime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// Remembers each benchmark's time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.times.find("BM_SaveRoundTrip_Ours");
    auto theirs = reporter.times.find("BM_SaveRoundTrip_Runtime/iterations:3/manual_time");
    if (ours != reporter.times.end() && theirs != reporter.times.end() && ours->second > 0) {
        std::printf("save round trip: ours %.1f us, runtime %.1f us, ours is %.1fx faster\n", ours->second,
                    theirs->second, theirs->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}
