/*
 * Supplies reflected types for scene tests: a behaviour with many kinds of field, a service that
 * keeps a single instance, an asset, and the enum and plain struct they use. Each Reflect function
 * binds the member names to member pointers, and RegisterTestTypes hands the three engine classes
 * over by type. The record is not registered there; it is described through its own Reflect and
 * held as a field of the behaviour. The service shares static state across all its instances.
 */
#pragma once
// Small reflected types the core tests build scenes from.
#include <array>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/reflect/EditorEvent.h"
#include "engine/reflect/Reflect.h"

enum class TestMode { Slow, Fast, Wild };
// The names are matched by position, so a new enumerator needs its string at the same place in
// this list.
BRAMBLIX_ENUM_NAMES(TestMode, "Slow", "Fast", "Wild");

struct TestRecord {
    int count = 1;
    std::string label = "x";
    static void Reflect(engine::TypeBuilder<TestRecord>& t) {
        t.Field("count", &TestRecord::count).Field("label", &TestRecord::label);
    }
};

// Holds one field of every kind, and references to other objects.
class Linker : public engine::Behaviour {
public:
    float speed = 1.0f;
    int laps = 3;
    bool armed = false;
    std::string label = "default";
    engine::Vector2 offset{0.5f, -1.0f};
    engine::Vector3 where{};
    engine::Color tint = engine::Color::white();
    TestMode mode = TestMode::Slow;
    std::vector<int> numbers{1, 2};
    std::array<float, 3> weights{0.1f, 0.2f, 0.3f};
    TestRecord record;
    std::vector<TestRecord> records;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Linker> wheel;
    engine::EditorEvent onFire;
    // Left out of Reflect on purpose of counting only: it tells how often Fire ran on this object.
    int fired = 0;

    void Fire() { ++fired; }
    // Adds to the present value and does not replace it: from the default of 3, AddLaps(2) gives
    // 5.
    void AddLaps(int n) { laps += n; }

    static void Reflect(engine::TypeBuilder<Linker>& t) {
        t.Field("speed", &Linker::speed)
            .Field("laps", &Linker::laps)
            .Field("armed", &Linker::armed)
            .Field("label", &Linker::label)
            .Field("offset", &Linker::offset)
            .Field("where", &Linker::where)
            .Field("tint", &Linker::tint)
            .Field("mode", &Linker::mode)
            .Field("numbers", &Linker::numbers)
            .Field("weights", &Linker::weights)
            .Field("record", &Linker::record)
            .Field("records", &Linker::records)
            .Field("target", &Linker::target)
            .Field("wheel", &Linker::wheel)
            .Field("onFire", &Linker::onFire)
            .Method("Fire", &Linker::Fire)
            .Method("AddLaps", &Linker::AddLaps);
    }
};

// A long-lived service: the first one is Instance and survives scene loads; a later one removes itself.
class TestService : public engine::Behaviour {
public:
    static inline TestService* Instance = nullptr;
    static inline int created = 0;
    void Awake() override {
        // Counted before the duplicate check, so a copy that removes itself is counted too.
        // Nothing here sets it back to zero.
        ++created;
        if (Instance && Instance != this) {
            // The return keeps a duplicate from taking over Instance or being marked to survive
            // scene loads.
            engine::Destroy(gameObject());
            return;
        }
        Instance = this;
        engine::DontDestroyOnLoad(gameObject());
    }
    void OnDestroy() override {
        // Only the holder clears the pointer; when a duplicate is destroyed, the first service
        // stays reachable.
        if (Instance == this) Instance = nullptr;
    }
    static void Reflect(engine::TypeBuilder<TestService>&) {}
};

class TuningAsset : public engine::Asset {
public:
    float gravity = 9.81f;
    std::vector<std::string> names;
    TestMode mode = TestMode::Slow;
    static void Reflect(engine::TypeBuilder<TuningAsset>& t) {
        t.Field("gravity", &TuningAsset::gravity).Field("names", &TuningAsset::names).Field("mode", &TuningAsset::mode);
    }
};

inline void RegisterTestTypes() {
    engine::RegisterType<Linker>();
    engine::RegisterType<TestService>();
    engine::RegisterType<TuningAsset>();
}
