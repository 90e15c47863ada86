/*
 * Loads scenes by name and hands the built objects to Runtime for activation. LoadScene and
 * LoadSceneAsync only record a request in one static SceneState; SceneLoadSystem::EndFrame later
 * builds the requested scene and activates it, while LoadSceneNow does both at once without the
 * queue. Runtime reaches back through two hooks, set when S() is first used: one passes a loaded
 * scene to the listeners, the other clears the shared state.
 */
#include "engine/scene/SceneManager.h"

#include <map>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/runtime/EngineSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneLoader.h"

namespace engine {
namespace {

struct PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    int requestedFrame = 0;
    bool built = false;
    std::vector<std::unique_ptr<GameObject>> roots;
};

struct SceneState {
    // Keyed by rising token, so listeners run in the order they were added.
    std::map<int, std::function<void(Scene*)>> listeners;
    int nextToken = 1;
    // Held by pointer, so a record stays put when the vector grows.
    std::vector<std::unique_ptr<PendingLoad>> loads;
    std::string immediate;  // the scene an immediate load asked for this frame
    bool hasImmediate = false;
};
SceneState& S() {
    static SceneState state;
    // Hooked on first use, so before any listener or pending load exists that a reset would have to drop.
    static const bool hooked = [] {
        Runtime::Get().SetSceneHooks(&SceneManager::NotifySceneLoaded, &SceneManager::ResetState);
        return true;
    }();
    (void)hooked;
    return state;
}

void LogErrors(const std::vector<std::string>& errors) {
    for (const std::string& e : errors) Log::Error(e);
}

// Logs the loader's own errors first, then a line naming the scene. The caller activates only on
// true.
bool Build(const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots) {
    std::vector<std::string> errors;
    if (!SceneManager::SceneExists(name)) {
        Log::Error("Scene \"" + name + "\" is not in the build (no " + SceneManager::ScenePath(name) + ")");
        return false;
    }
    if (!SceneLoader::LoadSceneFile(SceneManager::ScenePath(name), roots, errors)) {
        LogErrors(errors);
        Log::Error("Scene \"" + name + "\" was not loaded");
        return false;
    }
    return true;
}

class SceneLoadSystem : public EngineSystem {
public:
    void EndFrame() override {
        SceneState& s = S();
        if (s.hasImmediate) {
            // Cleared before the build, so a bad scene is not retried every frame and a LoadScene
            // made during activation is kept for the next EndFrame. The name is copied because
            // such a call would overwrite it.
            s.hasImmediate = false;
            std::string name = s.immediate;
            std::vector<std::unique_ptr<GameObject>> roots;
            if (Build(name, roots)) Runtime::Get().ActivateScene(name, SceneManager::ScenePath(name), std::move(roots));
        }
        // Background loads: build on a frame after the request, activate once allowed.
        for (size_t i = 0; i < s.loads.size(); ++i) {
            PendingLoad& load = *s.loads[i];
            if (!load.built) {
                // A request made in frame 10 is passed over at the end of frame 10 and built in
                // frame 11 at the earliest.
                if (load.requestedFrame >= Time::frameCount()) continue;
                if (!Build(load.name, load.roots)) {
                    // The erase destroys the record behind load, so what Fail needs is copied out
                    // first.
                    auto op = load.op;
                    std::string name = load.name;
                    s.loads.erase(s.loads.begin() + static_cast<long>(i));
                    // At index 0 this wraps to the largest size_t and the loop's ++i brings it
                    // back to 0, so the element that moved into the gap is not skipped.
                    --i;
                    op->Fail("Scene \"" + name + "\" could not be loaded");
                    continue;
                }
                load.built = true;
                load.op->SetProgress(0.9f);
            }
            if (load.built && load.op->allowSceneActivation) {
                // Taken out of the list before activation, because code run by ActivateScene may
                // add to or clear the list.
                std::unique_ptr<PendingLoad> owned = std::move(s.loads[i]);
                s.loads.erase(s.loads.begin() + static_cast<long>(i));
                Runtime::Get().ActivateScene(owned->name, SceneManager::ScenePath(owned->name), std::move(owned->roots));
                owned->op->Complete();
                // One activation per frame, as scene changes are expensive and order matters.
                break;
            }
        }
    }
    // Requests are dropped by ResetState, not here.
    void OnReset() override {}
    int order() const override { return 0; }
};

void EnsureSystem() {
    static SceneLoadSystem system;
    static bool added = false;
    if (!added) {
        Runtime::Get().AddSystem(&system);
        added = true;
    }
}

}  // namespace

std::string SceneManager::ScenePath(const std::string& name) { return "scenes/" + name + ".scene.json"; }

bool SceneManager::SceneExists(const std::string& name) {
    // Only a bare name passes: "a/b" and ".." could lead outside the scenes folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
    return AssetDatabase::Exists(ScenePath(name));
}

// The last call in a frame wins: "A" then "B" loads only B. The name is not checked until
// EndFrame.
void SceneManager::LoadScene(const std::string& name) {
    EnsureSystem();
    S().immediate = name;
    S().hasImmediate = true;
}

// A bad name is not refused here; the returned operation fails when the build is tried.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    EnsureSystem();
    auto load = std::make_unique<PendingLoad>();
    load->name = name;
    load->op = std::make_shared<AsyncOperation>();
    load->requestedFrame = Time::frameCount();
    auto op = load->op;
    S().loads.push_back(std::move(load));
    return op;
}

bool SceneManager::sceneChangePending() { return S().hasImmediate || !S().loads.empty(); }

bool SceneManager::LoadSceneNow(const std::string& name) {
    EnsureSystem();
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!Build(name, roots)) return false;
    Runtime::Get().ActivateScene(name, ScenePath(name), std::move(roots));
    return true;
}

Scene* SceneManager::GetActiveScene() { return Runtime::Get().activeScene(); }

std::string SceneManager::activeSceneName() {
    Scene* s = GetActiveScene();
    return s ? s->name() : std::string();
}

int SceneManager::AddSceneLoadedListener(std::function<void(Scene*)> listener) {
    // ResetState leaves nextToken alone, so an old token can never remove a newer listener.
    int token = S().nextToken++;
    S().listeners.emplace(token, std::move(listener));
    return token;
}

void SceneManager::RemoveSceneLoadedListener(int token) { S().listeners.erase(token); }

void SceneManager::NotifySceneLoaded(Scene* scene) {
    // Walks a copy, so listeners may add or remove entries meanwhile. The lookup below skips one
    // removed during the walk; one added waits for the next scene.
    auto listeners = S().listeners;
    for (auto& [token, l] : listeners) {
        if (S().listeners.count(token)) l(scene);
    }
}

void SceneManager::ResetState() {
    SceneState& s = S();
    s.loads.clear();
    s.hasImmediate = false;
    s.immediate.clear();
    // Listeners belong to services that are being torn down too.
    s.listeners.clear();
}

}  // namespace engine
