#pragma once
#include <functional>
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/EditorEvent.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace OrvandiLib::Tutorial {

class TutorialTextTrigger;

// A hint placed in a level. Before its first frame it hands its box area to a trigger object of its own
// ("<name> Trigger", a sibling in the same place) and hides; the car entering that area shows it (after
// delayToShow, optionally freezing game time for at most freezeTimeout real seconds or until a tap), leaving
// hides it by setting the animator trigger (ShowAndHide only), and both can run authored events after their
// own delays. The delayed steps run on the trigger, because the text's object is inactive while hidden.
// The level also calls OnEnter and OnExit directly for its flipped-car hint; repeated calls are ignored while
// a step of the same kind is pending.
//
// The freeze always gives the time scale back: when it times out, on a tap, and when the trigger or the text
// goes away in the middle of it.
class TutorialText : public engine::Behaviour {
public:
    enum class DisplayMode { AlwaysOn = 0, ShowOnEnter = 1, ShowAndHide = 2 };

    static void Reflect(engine::TypeBuilder<TutorialText>& t);

    // Sees every frame's tap (true when there was one) and says whether it counts, so a recorder can keep the
    // taps and a replay can give its own.
    static inline std::function<bool(bool tapped)> skipHook;

    void OnEnter();
    void OnExit();
    // The end of the hide animation calls it (an animation event).
    void DisableText();

    TutorialTextTrigger* trigger() const { return myTrigger.get(); }
    bool freezing() const { return freezing_; }
    bool isFreezeSkipped() const { return freezeSkipped; }

    // Called by the trigger when it stops running routines (deactivated or destroyed): a freeze it was
    // holding ends now, and the pending steps are forgotten so that the next entry starts them again.
    void OnTriggerStopped();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine ShowDelayed();
    engine::Routine HideDelayed();
    engine::Routine EnterDelayed();
    engine::Routine ExitDelayed();
    void EndFreeze();
    void RequestHide();
    bool StartOnTrigger(engine::Routine routine, const char* step);
    void RunEvent(const engine::EditorEvent& event, const char* field);
    static bool Present(const engine::EditorEvent& event) { return !event.calls.empty() || event.listenerCount() > 0; }

    DisplayMode displayMode = DisplayMode::AlwaysOn;
    float delayToShow = 0.0f;
    float delayToHide = 0.0f;
    bool freezeOnShow = false;
    float freezeTimeout = 1.0f;
    std::string animatorTriggerName = "Hide";
    std::string playerTag = "Player";
    float delayToEnter = 0.0f;
    engine::EditorEvent enterEvent;
    float delayToExit = 0.0f;
    engine::EditorEvent exitEvent;

    engine::Ref<engine::Animator> myAnimator;
    engine::Ref<TutorialTextTrigger> myTrigger;
    engine::Ref<engine::GameObject> triggerObject_;
    bool isHiding = false;
    bool isShowing = false;
    bool isEntering = false;
    bool isExiting = false;
    bool freezeSkipped = false;

    bool freezing_ = false;
    bool hideAfterShow_ = false;  // an exit came while the show was still waiting
    bool hideRequested_ = false;  // the hide trigger is set and DisableText has not come yet
    float frozenFrom_ = 1.0f;
    bool reportedNoAnimator_ = false;
    bool reportedNoTrigger_ = false;
};

}  // namespace OrvandiLib::Tutorial

#include "engine/reflect/FieldCodec.h"
BRAMBLIX_ENUM_NAMES(OrvandiLib::Tutorial::TutorialText::DisplayMode, "AlwaysOn", "ShowOnEnter", "ShowAndHide");
