/*
 * Turns addresses into content paths and queues load, instantiate and label requests as closures
 * in one shared state. Each request is stamped with the frame it was made in; the system
 * registered by the first request calls Advance at the end of a frame, which runs the requests
 * from earlier frames and settles their operations. The catalog is read lazily on the first lookup
 * and kept until Reset. Instances made here are remembered, so that ReleaseInstance destroys only
 * those.
 */
#include "engine/assets/Addressables.h"

#include <functional>
#include <map>
#include <set>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/runtime/EngineSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {

struct Catalog {
    bool loaded = false;
    std::map<std::string, std::string> addresses;
    std::map<std::string, std::vector<std::string>> labels;
};

struct Request {
    int frame;
    std::function<void()> run;
};

// Two records of the same instances: the set answers ReleaseInstance by address, while the refs
// notice when an object has been destroyed. InstantiateAsync fills both and Advance rebuilds the
// set from the refs.
struct AddressState {
    Catalog catalog;
    std::vector<Request> requests;
    std::set<const Object*> instances;
    std::vector<Ref<GameObject>> instanceRefs;
};
AddressState& A() {
    static AddressState state;
    return state;
}

Catalog& TheCatalog() {
    Catalog& c = A().catalog;
    if (c.loaded) return c;
    // Set before the file is read, so a missing or invalid catalog is not read again on each
    // lookup; Reset is what allows another try.
    c.loaded = true;
    auto text = ReadWholeFile(AssetDatabase::FullPath("catalog.json"));
    if (!text) return c;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Error("catalog.json: not valid JSON; no addresses are known");
        return c;
    }
    // Entries of the wrong type are named and left out; the rest of the catalog still counts.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        // Other top-level keys are passed over without a message.
        if (key != "addresses" && key != "labels") continue;
        if (!v.is_object()) {
            Log::Error("catalog.json: \"" + key + "\": expected an object, got " + v.type_name() + "; no " + key +
                       " are known");
            continue;
        }
        for (auto e = v.begin(); e != v.end(); ++e) {
            const std::string field = "catalog.json: " + key + ".\"" + e.key() + "\"";
            if (key == "addresses") {
                if (e.value().is_string()) {
                    c.addresses[e.key()] = e.value().get<std::string>();
                } else {
                    Log::Error(field + ": expected a content path as text, got " + e.value().type_name() +
                               "; the address is left out");
                }
                continue;
            }
            if (!e.value().is_array()) {
                Log::Error(field + ": expected a list of addresses, got " + e.value().type_name() +
                           "; the label is left out");
                continue;
            }
            for (size_t i = 0; i < e.value().size(); ++i) {
                const nlohmann::json& a = e.value()[i];
                if (a.is_string()) {
                    // Addresses keep their order and duplicates. The label's entry is created by
                    // its first valid address, so a label with none is the same as an unknown one.
                    c.labels[e.key()].push_back(a.get<std::string>());
                } else {
                    Log::Error(field + "[" + std::to_string(i) + "]: expected an address as text, got " +
                               a.type_name() + "; it is left out");
                }
            }
        }
    }
    return c;
}

// Completes requests from the end of each frame.
class AddressablesSystem : public EngineSystem {
public:
    void EndFrame() override { Addressables::Advance(); }
    void OnReset() override { Addressables::Reset(); }
    int order() const override { return 10; }
};

// Called by each request method, so the system joins the runtime only once something is asked for.
// It is static because the runtime is given its bare address.
void EnsureSystem() {
    static AddressablesSystem system;
    static bool added = false;
    if (!added) {
        Runtime::Get().AddSystem(&system);
        added = true;
    }
}

}  // namespace

// True for a catalogued address even if the file behind it is missing, since Resolve checks the
// disk only for plain content paths.
bool AssetReference::RuntimeKeyIsValid() const { return !address.empty() && !Addressables::Resolve(address).empty(); }

std::string Addressables::Resolve(const std::string& address) {
    Catalog& c = TheCatalog();
    // The catalog wins over a file of the same name, so an address can redirect what would
    // otherwise be a content path.
    if (auto it = c.addresses.find(address); it != c.addresses.end()) return it->second;
    if (AssetDatabase::Exists(address)) return address;
    return {};
}

std::shared_ptr<AsyncOperationT<GameObject*>> Addressables::InstantiateAsync(const AssetReference& reference,
                                                                             Transform* parent) {
    EnsureSystem();
    auto op = std::make_shared<AsyncOperationT<GameObject*>>();
    Ref<Transform> parentRef(parent);
    // Tells "no parent was asked for" from "the parent has been destroyed since"; in both cases
    // parentRef is empty when the request runs.
    bool hadParent = parent != nullptr;
    std::string address = reference.address;
    // The closure shares ownership of the operation, so the caller may drop its own pointer, and
    // it copies the address because the reference may be gone by then.
    A().requests.push_back({Time::frameCount(), [op, parentRef, hadParent, address]() {
                                std::string path = Resolve(address);
                                if (path.empty()) {
                                    op->Fail("Unknown address \"" + address + "\"");
                                    return;
                                }
                                std::string error;
                                auto prefab = AssetDatabase::Load<Prefab>(path, &error);
                                // A file that loads as another kind of asset gives null with no
                                // error text, hence the fallback message.
                                if (!prefab || !prefab->root()) {
                                    op->Fail(error.empty() ? path + ": not a prefab" : error);
                                    return;
                                }
                                // Without this check an instance meant for a destroyed parent
                                // would be made with no parent at all.
                                if (hadParent && !parentRef) {
                                    op->Fail("The parent of \"" + address + "\" went away while it loaded");
                                    return;
                                }
                                GameObject* made = Instantiate(prefab->root(), parentRef.get());
                                A().instances.insert(made);
                                A().instanceRefs.emplace_back(made);
                                // The result and both instance records are in place before
                                // Complete, so whoever sees the operation done can use or release
                                // the object at once.
                                op->result = made;
                                op->Complete();
                            }});
    return op;
}

std::shared_ptr<AsyncOperation> Addressables::PreloadAsync(const AssetReference& reference) {
    EnsureSystem();
    auto op = std::make_shared<AsyncOperation>();
    std::string address = reference.address;
    A().requests.push_back({Time::frameCount(), [op, address]() {
                                std::string path = Resolve(address);
                                if (path.empty()) {
                                    op->Fail("Unknown address \"" + address + "\"");
                                    return;
                                }
                                std::string error;
                                auto prefab = AssetDatabase::Load<Prefab>(path, &error);
                                if (!prefab || !prefab->root()) {
                                    op->Fail(error.empty() ? path + ": not a prefab" : error);
                                    return;
                                }
                                // The local prefab pointer is dropped here; the asset cache is
                                // what keeps the template loaded for the next InstantiateAsync.
                                op->Complete();
                            }});
    return op;
}

bool Addressables::ReleaseInstance(GameObject* instance) {
    if (!instance) return false;
    auto& s = A();
    // Erasing first makes a second call right after this one return false instead of destroying
    // the object again.
    if (!s.instances.erase(instance)) return false;
    Destroy(instance);
    return true;
}

std::shared_ptr<AsyncOperationT<std::vector<std::string>>> Addressables::LoadResourceLocationsAsync(
    const std::string& label) {
    EnsureSystem();
    auto op = std::make_shared<AsyncOperationT<std::vector<std::string>>>();
    A().requests.push_back({Time::frameCount(), [op, label]() {
                                Catalog& c = TheCatalog();
                                // An unknown label still completes, with the result left as it was
                                // created, rather than failing.
                                if (auto it = c.labels.find(label); it != c.labels.end()) op->result = it->second;
                                op->Complete();
                            }});
    return op;
}

void Addressables::Advance() {
    auto& s = A();
    // Forget instances that were destroyed some other way.
    for (auto it = s.instanceRefs.begin(); it != s.instanceRefs.end();) {
        if (!*it) {
            it = s.instanceRefs.erase(it);
        } else {
            ++it;
        }
    }
    // Rebuilt from the surviving refs, because the address of a destroyed instance may be reused
    // by an unrelated object, which ReleaseInstance must not accept.
    std::set<const Object*> live;
    for (auto& r : s.instanceRefs) live.insert(r.get());
    s.instances = live;

    std::vector<Request> due;
    std::vector<Request> later;
    // A request made in frame 7 is held back by a pass in frame 7 and runs in frame 8. Requests
    // that come due together run in the order they were made.
    for (auto& r : s.requests) (r.frame < Time::frameCount() ? due : later).push_back(std::move(r));
    // The waiting list is put back before anything runs, so a request made from inside a running
    // one lands in the new list and does not disturb the loop over due.
    s.requests = std::move(later);
    for (auto& r : due) r.run();
}

// Waiting requests are dropped without running, and instances are forgotten, not destroyed. The
// fresh catalog has loaded false, so the next lookup reads the file again.
void Addressables::Reset() {
    auto& s = A();
    s.requests.clear();
    s.instances.clear();
    s.instanceRefs.clear();
    s.catalog = Catalog{};
}

}  // namespace engine
