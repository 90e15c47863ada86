/*
 * Shows and hides a hint through delayed routines that run on a separate trigger object. Start
 * builds that object; OnEnter and OnExit then start the steps, each guarded by a flag that is
 * raised before the step starts and lowered when it finishes, cannot start, or is stopped with the
 * trigger. ShowDelayed activates the text and may freeze the time scale; HideDelayed leads to
 * RequestHide, and DisableText completes the hide. The routines can outlive the text, so they
 * check a Ref to it after each wait before touching a member.
 */
#include "framework/tutorial/TutorialText.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "framework/tutorial/TutorialTextTrigger.h"

namespace OrvandiLib::Tutorial {

using engine::Log;

void TutorialText::Reflect(engine::TypeBuilder<TutorialText>& t) {
    t.Field("displayMode", &TutorialText::displayMode)
        .Field("delayToShow", &TutorialText::delayToShow)
        .Field("delayToHide", &TutorialText::delayToHide)
        .Field("freezeOnShow", &TutorialText::freezeOnShow)
        .Field("freezeTimeout", &TutorialText::freezeTimeout)
        .Field("animatorTriggerName", &TutorialText::animatorTriggerName)
        .Field("playerTag", &TutorialText::playerTag)
        .Field("delayToEnter", &TutorialText::delayToEnter)
        .Field("enterEvent", &TutorialText::enterEvent)
        .Field("delayToExit", &TutorialText::delayToExit)
        .Field("exitEvent", &TutorialText::exitEvent)
        .Method("OnEnter", &TutorialText::OnEnter)
        .Method("OnExit", &TutorialText::OnExit)
        .Method("DisableText", &TutorialText::DisableText);
}

void TutorialText::Awake() { myAnimator = GetComponent<engine::Animator>(); }

void TutorialText::Start() {
    engine::BoxCollider2D* area = GetComponent<engine::BoxCollider2D>();
    // Only an AlwaysOn text with neither event skips this block and gets no trigger object.
    if (displayMode != DisplayMode::AlwaysOn || Present(enterEvent) || Present(exitEvent)) {
        engine::Transform* own = transform();
        engine::GameObject* made = engine::GameObject::Create(gameObject()->name() + " Trigger", own->parent());
        // With the same parent, position, rotation and local scale, the copied size and offset
        // cover the same area as the original box.
        made->transform()->SetPosition(own->position());
        made->transform()->SetRotation(own->rotation());
        made->transform()->SetLocalScale(own->localScale());
        // Ray casts hit trigger areas; the car's ground and roof checks must not mistake a hint for scenery.
        const int ignoreRaycast = engine::LayerMask::NameToLayer("Ignore Raycast");
        // A negative index means the layer does not exist; the text's own layer is used then.
        made->SetLayer(ignoreRaycast >= 0 ? ignoreRaycast : gameObject()->layer());
        triggerObject_ = made;
        myTrigger = made->AddComponent<TutorialTextTrigger>();
        myTrigger->master = this;
        myTrigger->playerTag = playerTag;
        if (area) {
            auto* copy = made->AddComponent<engine::BoxCollider2D>();
            copy->SetSize(area->size());
            copy->SetOffset(area->offset());
            copy->SetIsTrigger(true);
        } else {
            // Legitimate for a hint that is only driven by calls (the flipped-car hint), but worth a line.
            Log::Info("TutorialText on " + gameObject()->path() +
                      " has no BoxCollider2D: its trigger has no area and it shows only when called");
        }
        if (!myAnimator && displayMode == DisplayMode::ShowAndHide) {
            Log::Warning("TutorialText on " + gameObject()->path() + " has no Animator: it cannot play \"" +
                         animatorTriggerName + "\" and hides at once when the car leaves");
            // RequestHide has a warning of its own for this case; the flag keeps it to one report.
            reportedNoAnimator_ = true;
        }
        gameObject()->SetActive(false);
    }
    // Removed last, because its size and offset are read above, and removed even when no trigger
    // was built.
    if (area) engine::Destroy(area);
}

void TutorialText::Update() {
    bool tapped = (engine::Input::touchCount() > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began) ||
                  engine::Input::GetMouseButtonDown(0);
    if (skipHook) tapped = skipHook(tapped);
    // Set but never cleared here, so a tap lasts until the freeze loop in ShowDelayed reads it,
    // whichever of the two runs first in a frame.
    if (tapped) freezeSkipped = true;
}

void TutorialText::OnDestroy() {
    // The freeze loop leaves without restoring anything once the text is gone, so the time scale
    // has to be given back here.
    EndFreeze();
    if (engine::GameObject* made = triggerObject_.get()) {
        // Cut the link first, so that the trigger's OnDisable and OnDestroy do not call back into
        // a text that is being destroyed.
        if (TutorialTextTrigger* trigger = myTrigger.get()) trigger->master = nullptr;
        engine::Destroy(made);
    }
}

// Returns false when the routine was not started; the caller must then lower its flag, or that
// step would stay blocked. The warning is given once per text, since OnExit can be called every
// step.
bool TutorialText::StartOnTrigger(engine::Routine routine, const char* step) {
    TutorialTextTrigger* trigger = myTrigger.get();
    if (!trigger || !trigger->gameObject()->activeInHierarchy()) {
        if (!reportedNoTrigger_) {
            reportedNoTrigger_ = true;
            Log::Warning("TutorialText on " + gameObject()->path() + ": its trigger is " +
                         (trigger ? "inactive" : "gone") + ", so the " + step + " step cannot run");
        }
        return false;
    }
    trigger->StartRoutine(std::move(routine));
    return true;
}

void TutorialText::OnEnter() {
    // A new entry cancels the hide that an earlier exit left for a show that had not come yet.
    hideAfterShow_ = false;
    bool started = false;
    if (displayMode != DisplayMode::AlwaysOn && !isShowing) {
        // Raised before the start: if the routine ran through at once, it would lower the flag
        // itself, and raising it afterwards would leave it stuck.
        isShowing = true;
        started = true;
        if (!StartOnTrigger(ShowDelayed(), "show")) isShowing = false;
    }
    if (Present(enterEvent) && !isEntering) {
        isEntering = true;
        started = true;
        if (!StartOnTrigger(EnterDelayed(), "enter")) isEntering = false;
    }
    if (started) engine::Trace::Write("tutorial", {{"name", gameObject()->name()}, {"state", "enter"}});
}

void TutorialText::OnExit() {
    // The level calls this every step while the driver is in the car; only an exit that concerns a shown
    // (or about to be shown) text, or that runs the exit event, goes into the trace.
    bool visible = (gameObject()->activeSelf() && !hideRequested_) || isShowing;
    bool started = false;
    if (displayMode == DisplayMode::ShowAndHide && !isHiding) {
        isHiding = true;
        // The hide step runs for a hidden text too, and RequestHide drops it; only the trace entry
        // depends on visibility.
        started = visible;
        if (!StartOnTrigger(HideDelayed(), "hide")) isHiding = false;
    }
    if (Present(exitEvent) && !isExiting) {
        isExiting = true;
        started = true;
        if (!StartOnTrigger(ExitDelayed(), "exit")) isExiting = false;
    }
    if (started) engine::Trace::Write("tutorial", {{"name", gameObject()->name()}, {"state", "exit"}});
}

void TutorialText::DisableText() {
    hideRequested_ = false;
    gameObject()->SetActive(false);
    engine::Trace::Write("tutorial", {{"name", gameObject()->name()}, {"state", "hidden"}});
}

void TutorialText::EndFreeze() {
    // Several paths end a freeze. Without this check a second call would write an old scale over
    // one set since.
    if (!freezing_) return;
    freezing_ = false;
    engine::Time::SetTimeScale(frozenFrom_);
}

void TutorialText::OnTriggerStopped() {
    EndFreeze();
    isShowing = isHiding = isEntering = isExiting = false;
}

engine::Routine TutorialText::ShowDelayed() {
    engine::Ref<TutorialText> self(this);
    co_await engine::WaitForSeconds{delayToShow};
    if (!self) co_return;
    gameObject()->SetActive(true);
    // A hide asked for while the text was still going away must not cut this showing short.
    if (engine::Animator* animator = myAnimator.get()) animator->ResetTrigger(animatorTriggerName);
    hideRequested_ = false;
    isShowing = false;
    // With delayToShow 2 and delayToHide 0.5, an entry at 0 and an exit at 1 make HideDelayed
    // finish at 1.5, while the show is still pending. It leaves this flag, and the text comes up
    // at 2 and is asked to hide at once. RequestHide needs the text active and hideRequested_
    // false, so this comes after both are set.
    if (hideAfterShow_) {
        hideAfterShow_ = false;
        RequestHide();
    }
    engine::Trace::Write("tutorial", {{"name", gameObject()->name()}, {"state", "shown"}});
    if (!freezeOnShow) co_return;

    // The current scale is kept instead of assuming 1: a game running at 0.5 goes back to 0.5.
    frozenFrom_ = engine::Time::timeScale();
    freezing_ = true;
    engine::Time::SetTimeScale(0.0f);
    float t = 0.0f;
    while (true) {
        // Checked before waiting, so a timeout of 0 restores the scale without letting a frame
        // pass. With a timeout of 1 and frames of 0.25 s, t reaches 1 after four additions and the
        // freeze ends after the fourth wait.
        if (t >= freezeTimeout) {
            freezeSkipped = false;
            EndFreeze();
            co_return;
        }
        // Unscaled time, because the scaled delta is 0 during the freeze and t would never grow.
        t += engine::Time::unscaledDeltaTime();
        co_await engine::NextFrame{};
        // OnDestroy has already ended the freeze in this case.
        if (!self) co_return;
        if (freezeSkipped) {
            freezeSkipped = false;
            EndFreeze();
            co_return;
        }
    }
}

engine::Routine TutorialText::HideDelayed() {
    engine::Ref<TutorialText> self(this);
    co_await engine::WaitForSeconds{delayToHide};
    if (!self) co_return;
    // Lowered before either outcome, so a later exit can start a hide of its own.
    isHiding = false;
    if (isShowing) {
        // The car left before the text came up: it comes up, then goes.
        hideAfterShow_ = true;
        co_return;
    }
    RequestHide();
}

void TutorialText::RequestHide() {
    // Hiding a hidden text (or one already on its way out) would leave the trigger set for the next showing.
    if (!gameObject()->activeSelf() || hideRequested_) return;
    // Set before the branch: without an animator DisableText clears it in this same call, and
    // setting it afterwards would leave it raised on a hidden text.
    hideRequested_ = true;
    engine::Trace::Write("tutorial", {{"name", gameObject()->name()}, {"state", "hide"}});
    if (engine::Animator* animator = myAnimator.get()) {
        animator->SetTrigger(animatorTriggerName);
    } else {
        // Nothing could play the hide animation, so nothing would ever call DisableText.
        if (!reportedNoAnimator_) {
            reportedNoAnimator_ = true;
            Log::Warning("TutorialText on " + gameObject()->path() + " has no Animator: it hides at once");
        }
        DisableText();
    }
}

engine::Routine TutorialText::EnterDelayed() {
    engine::Ref<TutorialText> self(this);
    co_await engine::WaitForSeconds{delayToEnter};
    if (!self) co_return;
    engine::Trace::Write("tutorial", {{"name", gameObject()->name()}, {"state", "enterEvent"}});
    RunEvent(enterEvent, "enterEvent");
    // The event may destroy the text, hence the second check. The flag stays up during the event,
    // so an OnEnter called from it does not start the event again.
    if (self) isEntering = false;
}

engine::Routine TutorialText::ExitDelayed() {
    engine::Ref<TutorialText> self(this);
    co_await engine::WaitForSeconds{delayToExit};
    if (!self) co_return;
    engine::Trace::Write("tutorial", {{"name", gameObject()->name()}, {"state", "exitEvent"}});
    RunEvent(exitEvent, "exitEvent");
    // As in EnterDelayed, lowered only after the event and only if the text survived it.
    if (self) isExiting = false;
}

// The loop only reports calls whose target is gone; the whole event still goes through one Invoke.
void TutorialText::RunEvent(const engine::EditorEvent& event, const char* field) {
    for (const engine::PersistentCall& call : event.calls) {
        if (!call.target) {
            Log::Warning("TutorialText on " + gameObject()->path() + ": the target of " + field + "'s call \"" +
                         call.method + "\" is gone; that call is skipped");
        }
    }
    event.Invoke();
}

}  // namespace OrvandiLib::Tutorial
