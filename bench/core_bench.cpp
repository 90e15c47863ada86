// Costs of the object runtime: the Update loop, routines, and instantiating a prefab-sized hierarchy.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Times three engine workloads with Google Benchmark: dispatching Update, resuming routines, and
// copying then destroying an object hierarchy. Each benchmark calls Fresh, builds its scene in the
// one shared Runtime, times RunFrame in the state loop, and calls Fresh again so that its objects
// do not weigh on the next benchmark. Counters are read before that last call, while the scene
// still exists.
class Ticker : public Behaviour {
public:
    float value = 0.0f;
    int ticks = 0;
    void Update() override {
        ++ticks;
        value += 0.5f;
    }
    static void Reflect(TypeBuilder<Ticker>& t) { t.Field("value", &Ticker::value).Field("ticks", &Ticker::ticks); }
};

class Host : public Behaviour {};

class Payload : public Behaviour {
public:
    float speed = 1.0f;
    Ref<GameObject> target;
    static void Reflect(TypeBuilder<Payload>& t) { t.Field("speed", &Payload::speed).Field("target", &Payload::target); }
};

// The coroutine keeps a reference to counter, not a copy, so the caller's variable must outlive
// every resume. The loop has no exit, which keeps the number of live routines steady while frames
// are timed.
Routine Spin(int& counter) {
    while (true) {
        ++counter;
        co_await NextFrame{};
    }
}

void Fresh() {
    Runtime::Get().Reset();
    RegisterCoreTypes();
    RegisterType<Ticker>();
    RegisterType<Payload>();
}

// One frame's Update dispatched to 10,000 active behaviours (the frame holds nothing else).
void BM_UpdateDispatch10k(benchmark::State& state) {
    Fresh();
    for (int i = 0; i < 10000; ++i) GameObject::Create("T")->AddComponent<Ticker>();
    // One untimed frame keeps work that only a first frame does out of the measurement. The zero
    // time step does not lighten Ticker, whose Update adds a fixed amount.
    Runtime::Get().RunFrame(0.0f);
    for (auto _ : state) Runtime::Get().RunFrame(0.0f);
    state.counters["behaviours"] = static_cast<double>(Runtime::Get().updateListSize());
    Fresh();
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMillisecond);

// 10,000 live routines, each resumed once in the frame.
void BM_Resume10kRoutines(benchmark::State& state) {
    Fresh();
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    int counter = 0;
    for (int i = 0; i < 10000; ++i) host->StartRoutine(Spin(counter));
    Runtime::Get().RunFrame(0.0f);
    for (auto _ : state) Runtime::Get().RunFrame(0.0f);
    state.counters["routines"] = static_cast<double>(Runtime::Get().liveRoutineCount());
    Fresh();
}
BENCHMARK(BM_Resume10kRoutines)->Unit(benchmark::kMillisecond);

// A 20-object template (root, four branches of four leaves, a component on each) instantiated and destroyed
// 1,000 times per iteration.
void BM_InstantiateDestroy20x1000(benchmark::State& state) {
    Fresh();
    auto root = std::make_unique<GameObject>("Prefab");
    root->AddComponent<Payload>();
    for (int b = 0; b < 4; ++b) {
        auto branch = std::make_unique<GameObject>("Branch");
        // Moving a unique_ptr does not move the object it owns, so this pointer and the leaves'
        // pointers to their branch stay valid after adoption.
        branch->AddComponent<Payload>()->target = root.get();
        for (int l = 0; l < 4; ++l) {
            auto leaf = std::make_unique<GameObject>("Leaf");
            leaf->AddComponent<Payload>()->target = branch.get();
            branch->AdoptDetachedChild(std::move(leaf));
        }
        root->AdoptDetachedChild(std::move(branch));
    }
    // These bring the template to 1 + 4 + 16 + 3 = 24 objects, each with a Payload.
    for (int i = 0; i < 3; ++i) {
        auto extra = std::make_unique<GameObject>("Extra");
        extra->AddComponent<Payload>();
        root->AdoptDetachedChild(std::move(extra));
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) Destroy(Instantiate(root.get()));
        // Inside the timed loop, so end-of-frame work left by the 1,000 Destroy calls counts
        // towards the iteration.
        Runtime::Get().RunFrame(0.0f);
    }
    Fresh();
}
BENCHMARK(BM_InstantiateDestroy20x1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Log::SetStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
