/*
 * Plays the intro of a prepared scene once. PrepareSceneIntro stores a name, and the scene-loaded
 * listener instantiates the override or default transition when a scene of that name arrives, then
 * forgets the name and the override. Transition::Goto reaches it through Instance, and a failed
 * load withdraws the request.
 */
#include "framework/transition/TransitionManager.h"

#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "engine/object/Scene.h"
#include "engine/scene/SceneManager.h"
#include "framework/transition/Transition.h"

namespace OrvandiLib::Transition {

void TransitionManager::Reflect(engine::TypeBuilder<TransitionManager>& t) {
    t.Method("PrepareSceneIntro", &TransitionManager::PrepareSceneIntro);
}

void TransitionManager::Awake() {
    if (Instance && Instance.get() != this) {
        // A second manager gives way before it adds a listener, so a loaded scene is not handled
        // twice.
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    engine::Ref<TransitionManager> self(this);
    listenerToken = engine::SceneManager::AddSceneLoadedListener([self](engine::Scene* scene) {
        if (self) self->OnSceneLoaded(scene);
    });
}

void TransitionManager::OnDestroy() {
    // A duplicate that left Awake early still has token 0 and no listener to remove.
    if (listenerToken) engine::SceneManager::RemoveSceneLoadedListener(listenerToken);
    listenerToken = 0;
    if (Instance.get() == this) Instance = nullptr;
}

void TransitionManager::PrepareSceneIntro(const std::string& scene) { sceneToPrepare = scene; }

void TransitionManager::CancelSceneIntro(const std::string& scene) {
    // A later Goto may have prepared another scene, whose intro must stay.
    if (sceneToPrepare == scene) sceneToPrepare.clear();
}

void TransitionManager::OnSceneLoaded(engine::Scene* scene) {
    if (sceneToPrepare.empty() || !scene || scene->name() != sceneToPrepare) return;
    Transition* source = Transition::overrideTransitionPrefab ? Transition::overrideTransitionPrefab.get()
                                                              : Transition::defaultTransitionPrefab.get();
    if (source) engine::Instantiate(source);
    Transition::overrideTransitionPrefab = nullptr;
    sceneToPrepare.clear();
}

}  // namespace OrvandiLib::Transition
