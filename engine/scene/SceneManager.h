#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/AsyncOperation.h"

namespace engine {

class Scene;

// Scene loading by name: content/scenes/<name>.scene.json. An immediate load takes effect at the end of the
// frame; a background load builds the scene on a later frame and waits at progress 0.9 until its activation
// is allowed. A scene that is missing or bad is refused with a message and the current scene goes on.
class SceneManager {
public:
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Loads and activates now (start-up, tests); false with the errors logged when the scene is bad.
    static bool LoadSceneNow(const std::string& name);
    // A load asked for and not yet done or failed: the current scene is on its way out.
    static bool sceneChangePending();

    static Scene* GetActiveScene();
    static std::string activeSceneName();
    static bool SceneExists(const std::string& name);
    static std::string ScenePath(const std::string& name);

    // Called after a scene's objects are awake and enabled, before their Start.
    static int AddSceneLoadedListener(std::function<void(Scene*)> listener);
    static void RemoveSceneLoadedListener(int token);

    // What the runtime calls through the hooks these set on first use.
    static void NotifySceneLoaded(Scene* scene);
    static void ResetState();
};

}  // namespace engine
