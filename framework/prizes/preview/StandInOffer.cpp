/*
 * Imitates a rewarded offer with a timer: Restart marks the served buttons as not loaded and
 * starts the wait, and BecomeReady marks them as loaded when it ends.
 */
#include "framework/prizes/preview/StandInOffer.h"

#include "engine/core/Trace.h"
#include "engine/reflect/Reflect.h"
#include "framework/prizes/ComposedButton.h"

namespace OrvandiLib::Prizes {

void StandInOffer::Reflect(engine::TypeBuilder<StandInOffer>& t) {
    t.Field("secondsToReady", &StandInOffer::secondsToReady).Method("Restart", &StandInOffer::Restart);
}

void StandInOffer::Start() { Restart(); }

void StandInOffer::Serve(ComposedButton* button) {
    if (!button) return;
    served_.emplace_back(button);
    button->SetRewardedLoaded(ready_);
}

void StandInOffer::Restart() {
    // A wait left running would make the offer ready too early, at the end of the older countdown.
    if (waiting_.running()) StopRoutine(waiting_);
    ready_ = false;
    for (auto& b : served_) {
        if (ComposedButton* button = b.get()) button->SetRewardedLoaded(false);
    }
    waiting_ = StartRoutine(BecomeReady());
}

engine::Routine StandInOffer::BecomeReady() {
    co_await engine::WaitForSecondsRealtime{secondsToReady};
    ready_ = true;
    // Buttons that no longer exist are dropped first, so the loop may use each Ref unchecked.
    std::erase_if(served_, [](const engine::Ref<ComposedButton>& b) { return !b; });
    for (auto& b : served_) b->SetRewardedLoaded(true);
    engine::Trace::Write("offer", {{"state", "ready"}});
}

}  // namespace OrvandiLib::Prizes
