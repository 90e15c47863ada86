// The save file in memory, written and read back: ours against the runtime's own binary formatter under
// Mono, on the same graph (10 worlds of 50 levels, 20 inventory items), in one run. Writing and reading are
// timed apart; both sides run five times, interleaved in random order, and the ratios come from the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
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

void BM_SaveWrite_Ours(benchmark::State& state) {
    BramblixSave save = BenchRecord();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string stream = SaveSystem::Serialize(save);
        bytes = stream.size();
        benchmark::DoNotOptimize(stream);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SaveRead_Ours(benchmark::State& state) {
    const std::string stream = SaveSystem::Serialize(BenchRecord());
    std::string error;
    for (auto _ : state) {
        auto back = SaveSystem::Deserialize(stream, &SaveSystem::MakeRecord<BramblixSave>, error);
        if (!back || back->levels->GetWorldCount() != 10) state.SkipWithError("the record did not come back");
        benchmark::DoNotOptimize(back);
    }
}

// The runtime times itself (after warming up) so that starting Mono is not counted; one iteration is one run of
// the runtime's own loop, and `field` picks its writing or its reading time.
void RuntimeSide(benchmark::State& state, const char* field) {
#if defined(BRAMBLIX_MONO) && defined(BRAMBLIX_PEER_EXE)
    for (auto _ : state) {
        std::string command = std::string("\"") + BRAMBLIX_MONO + "\" \"" + BRAMBLIX_PEER_EXE + "\" bench 400";
        FILE* pipe = popen(command.c_str(), "r");
        char line[256] = {};
        bool got = pipe && std::fgets(line, sizeof line, pipe);
        int status = pipe ? pclose(pipe) : -1;
        const std::string key = std::string("\"") + field + "\":";
        const char* at = got ? std::strstr(line, key.c_str()) : nullptr;
        const char* size = got ? std::strstr(line, "\"bytes\":") : nullptr;
        if (status != 0 || !at || !size) {
            state.SkipWithError("the runtime's benchmark did not run");
            break;
        }
        state.SetIterationTime(std::atof(at + key.size()) / 1e9);
        state.counters["bytes"] = std::atof(size + 8);
    }
#else
    (void)field;
    state.SkipWithError("mono was not found when this was built");
#endif
}
void BM_SaveWrite_Runtime(benchmark::State& state) { RuntimeSide(state, "ns_write"); }
void BM_SaveRead_Runtime(benchmark::State& state) { RuntimeSide(state, "ns_read"); }

constexpr int kRepetitions = 5;
BENCHMARK(BM_SaveWrite_Ours)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_SaveRead_Ours)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_SaveWrite_Runtime)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveRead_Runtime)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's median time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    // Interleaved unless asked otherwise, so that a busy machine slows both sides alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* what : {"Write", "Read"}) {
        auto ours = reporter.medians.find(std::string("BM_Save") + what + "_Ours");
        auto theirs = reporter.medians.find(std::string("BM_Save") + what + "_Runtime");
        if (ours == reporter.medians.end() || theirs == reporter.medians.end() || ours->second <= 0) continue;
        std::printf("save %s (medians): ours %.1f us, runtime %.1f us, ours is %.1fx faster\n",
                    what[0] == 'W' ? "write" : "read", ours->second, theirs->second, theirs->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}
