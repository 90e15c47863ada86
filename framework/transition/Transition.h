#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"

namespace engine {
class Animator;
class AsyncOperation;
class Prefab;
}  // namespace engine

namespace OrvandiLib::Transition {

// A scene transition: the root of a template with an animator whose "Out" covers the screen and ends in
// FadeOutDone, and whose "In" uncovers it and ends in FadeInDone. Goto keeps the current scene live while
// "Out" plays, loads the next one in the background and lets it in when "Out" ends; the transition manager
// then puts a fresh copy of the same template into the new scene to play "In".
class Transition final : public engine::Behaviour {
public:
    using TransitionCallback = std::function<void()>;

    static inline engine::Ref<Transition> defaultTransitionPrefab;
    static inline engine::Ref<Transition> ST;
    static inline engine::Ref<Transition> overrideTransitionPrefab;

    static void Reflect(engine::TypeBuilder<Transition>& t);

    bool autoFadeIn = true;

    // The Transition on a template's root, kept loaded for the rest of the run; null when there is none.
    static Transition* FromTemplate(const std::shared_ptr<engine::Prefab>& prefab);

    static void Goto(const std::string& scene, Transition* transitionPrefab = nullptr);
    // Covers, runs callback, and with autoIn uncovers two frames later; without it FadeIn() uncovers.
    static void SameSceneTransition(TransitionCallback callback, bool autoIn);
    static void FadeIn();

    // Animation events.
    void FadeInDone();
    void FadeOutDone();
    engine::Routine FadeInSkipFrame();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void PlayState(const std::string& state);
    void LoadFailed(const std::string& scene);

    engine::Ref<engine::Animator> myAnimator;
    bool sameScene = false;
    bool sameSceneAutoIn = false;
    std::shared_ptr<engine::AsyncOperation> loadingScene;
    TransitionCallback sameSceneCallback;
    // A scene that failed to load uncovers the current one again, once "Out" is over.
    bool outEnded = false;
    bool loadFailed = false;
};

}  // namespace OrvandiLib::Transition
