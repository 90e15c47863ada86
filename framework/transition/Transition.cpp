/*
 * Covers the screen, changes the scene or runs a callback behind the cover, then uncovers it. Goto
 * and SameSceneTransition take the live instance in ST, or instantiate a template whose Awake sets
 * ST, and play "Out". When "Out" ends, FadeOutDone lets the loaded scene activate or runs the
 * callback, depending on sameScene. "In" ends in FadeInDone, which destroys the object. Both
 * static calls write their settings on the instance before PlayState, because without an animator
 * the end handler runs inside that call.
 */
#include "framework/transition/Transition.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/reflect/Reflect.h"
#include "engine/core/AsyncOperation.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "framework/transition/TransitionManager.h"

namespace OrvandiLib::Transition {
namespace {

constexpr const char* kNoDefault =
    "No default transition set, use Transition.defaultTransitionPrefab to set a default transition";

// Templates named by settings stay loaded while their Transition is referenced from the statics.
std::vector<std::shared_ptr<engine::Prefab>>& HeldTemplates() {
    static std::vector<std::shared_ptr<engine::Prefab>> held;
    return held;
}

}  // namespace

void Transition::Reflect(engine::TypeBuilder<Transition>& t) {
    t.Field("autoFadeIn", &Transition::autoFadeIn)
        .Method("FadeInDone", &Transition::FadeInDone)
        .Method("FadeOutDone", &Transition::FadeOutDone);
}

Transition* Transition::FromTemplate(const std::shared_ptr<engine::Prefab>& prefab) {
    if (!prefab || !prefab->root()) return nullptr;
    auto* transition = prefab->root()->GetComponent<Transition>();
    if (!transition) {
        engine::Log::Error(prefab->assetPath() + ": a transition template needs a Transition on its root");
        return nullptr;
    }
    auto& held = HeldTemplates();
    // The same prefab is held once, however often it is asked for.
    if (std::find(held.begin(), held.end(), prefab) == held.end()) held.push_back(prefab);
    return transition;
}

void Transition::Goto(const std::string& scene, Transition* transitionPrefab) {
    // Only a warning here: a live ST or the prefab passed in can still carry the change.
    if (!defaultTransitionPrefab) {
        engine::Log::Warning(kNoDefault);
    }
    // Also written when null, which clears the choice of an earlier Goto. If ST is already live,
    // this prefab does not affect "Out"; it only decides which copy the manager makes in the new
    // scene.
    overrideTransitionPrefab = transitionPrefab;
    if (!ST) {
        Transition* source = transitionPrefab ? transitionPrefab : defaultTransitionPrefab.get();
        if (!source) {
            engine::Log::Error("No transition to go to the scene \"" + scene + "\" with; the scene is not changed");
            return;
        }
        engine::Instantiate(source);
    }
    Transition* st = ST.get();
    if (!st) return;
    // Start plays "In" while this is true, which would replace the "Out" requested below on a
    // fresh copy.
    st->autoFadeIn = false;
    st->sameScene = false;
    // A reused instance may still carry the results of an earlier Goto.
    st->outEnded = false;
    st->loadFailed = false;
    st->loadingScene = engine::SceneManager::LoadSceneAsync(scene);
    // Holds the loaded scene back until FadeOutDone, so that the swap is not seen before the
    // screen is covered.
    st->loadingScene->allowSceneActivation = false;
    // The load can finish after this object is gone, so the handler checks a Ref instead of
    // keeping a raw pointer.
    engine::Ref<Transition> self(st);
    st->loadingScene->OnCompleted([self, scene](engine::AsyncOperation& op) {
        if (op.failed() && self) self->LoadFailed(scene);
    });
    // Must come before PlayState, which can let the new scene in at once when there is no
    // animator.
    if (TransitionManager* manager = TransitionManager::Instance.get()) manager->PrepareSceneIntro(scene);
    engine::Trace::Write("transition", {{"to", scene}});
    st->PlayState("Out");
}

void Transition::SameSceneTransition(TransitionCallback callback, bool autoIn) {
    if (!ST) {
        if (!defaultTransitionPrefab) {
            engine::Log::Warning(kNoDefault);
            // With nothing to cover the screen the callback still runs, so the caller's work is
            // not lost.
            if (callback) callback();
            return;
        }
        engine::Instantiate(defaultTransitionPrefab.get());
    }
    Transition* st = ST.get();
    if (!st) return;
    st->autoFadeIn = false;
    st->sameSceneCallback = std::move(callback);
    st->sameSceneAutoIn = autoIn;
    st->sameScene = true;
    st->PlayState("Out");
}

void Transition::FadeIn() {
    if (Transition* st = ST.get()) st->PlayState("In");
}

void Transition::PlayState(const std::string& state) {
    if (engine::Animator* animator = myAnimator.get()) {
        animator->Play(state);
        return;
    }
    // Without an animator nothing would ever end the state; end it at once.
    engine::Log::Warning("Transition \"" + gameObject()->name() + "\" has no Animator; it cuts instead");
    if (state == "Out") {
        FadeOutDone();
    } else if (state == "In") {
        FadeInDone();
    }
}

void Transition::FadeInDone() { engine::Destroy(gameObject()); }

void Transition::FadeOutDone() {
    if (!sameScene) {
        outEnded = true;
        // The failure and the end of "Out" can come in either order. If the load failed first,
        // loadFailed is set and "In" starts here; if "Out" ended first, outEnded is set and
        // LoadFailed starts "In".
        if (loadFailed) {
            loadFailed = false;
            PlayState("In");
        } else if (loadingScene) {
            loadingScene->allowSceneActivation = true;
        }
        return;
    }
    // The callback may start another transition on this very object.
    TransitionCallback callback = sameSceneCallback;
    // Read before the call, since a nested SameSceneTransition replaces both members.
    bool autoIn = sameSceneAutoIn;
    if (callback) callback();
    if (autoIn) StartRoutine(FadeInSkipFrame());
}

void Transition::LoadFailed(const std::string& scene) {
    engine::Log::Warning("The transition to \"" + scene + "\" is cancelled: the scene could not be loaded");
    // Without the operation, a later FadeOutDone has nothing to activate.
    loadingScene.reset();
    overrideTransitionPrefab = nullptr;
    if (TransitionManager* manager = TransitionManager::Instance.get()) manager->CancelSceneIntro(scene);
    if (outEnded) {
        PlayState("In");
    } else {
        loadFailed = true;
    }
}

engine::Routine Transition::FadeInSkipFrame() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    PlayState("In");
}

void Transition::Awake() {
    // The newest instance wins. ST is assigned after the old one is told to go, so it ends up here
    // whether the old OnDestroy runs now or later.
    if (ST && ST.get() != this) engine::Destroy(ST->gameObject());
    ST = this;
    myAnimator = GetComponent<engine::Animator>();
}

void Transition::Start() {
    if (autoFadeIn) {
        if (engine::Animator* animator = myAnimator.get()) {
            animator->Play("In", 0, 0.0f);
        } else {
            PlayState("In");
        }
    }
}

void Transition::OnDestroy() {
    // A replaced instance must not clear the reference to its successor.
    if (ST.get() == this) ST = nullptr;
}

}  // namespace OrvandiLib::Transition
