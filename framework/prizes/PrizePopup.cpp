/*
 * Runs a prize popup from its set-up to its closing. ShowPrize dresses the window from the stored
 * prize and flags, then the click handlers either close it or start PrizeAnimation, the routine
 * that grants the prize, plays the opening and hands the prize to an overlay window. revealing_
 * spans that routine and blocks a second grant, while IsOpen is asked again as the show goes on,
 * because the popup can be closed or destroyed during a wait. The grant comes before the first
 * wait, so cutting the reveal short does not undo it.
 */
#include "framework/prizes/PrizePopup.h"

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Image.h"
#include "framework/popup/PopupManager.h"
#include "framework/prizes/OverlayPopup.h"

void PrizePopup::Reflect(engine::TypeBuilder<PrizePopup>& t) {
    t.Base<PopupWindow>()
        .Field("prizeHolderAnimator", &PrizePopup::prizeHolderAnimator)
        .Field("adButton", &PrizePopup::adButton)
        .Field("normalButton", &PrizePopup::normalButton)
        .Field("prizeImage", &PrizePopup::prizeImage)
        .Method("ClickAdButton", &PrizePopup::ClickAdButton)
        .Method("ClickNormalButton", &PrizePopup::ClickNormalButton)
        .Method("FinishPrizeOpenAnimator", &PrizePopup::FinishPrizeOpenAnimator);
}

// SetPrize must have stored the prize and the flags already. A missing prize or icon is only
// logged, and the picture is then set to null so that one from an earlier prize does not linger.
void PrizePopup::ShowPrize() {
    if (!currentPrize) {
        engine::Log::Error("PrizePopup on " + gameObject()->path() + ": SetPrize got no prize; there is nothing "
                           "to reveal or grant");
    } else if (!currentPrize->itemIcon) {
        engine::Log::Warning("PrizePopup on " + gameObject()->path() + ": prize [" + currentPrize->itemId +
                             "] has no itemIcon; its picture stays empty");
    }
    if (engine::Image* image = prizeImage.get()) image->SetSprite(currentPrize ? currentPrize->itemIcon : nullptr);
    if (isPrizeFree) {
        if (auto* ad = adButton.get()) ad->gameObject()->SetActive(false);
    }
    if (isPrizeHidden) {
        if (engine::Animator* holder = prizeHolderAnimator.get()) {
            holder->Play("Hidden", 0, 0.0f);
        } else {
            engine::Log::Warning("PrizePopup on " + gameObject()->path() +
                                 ": a hidden prize needs prizeHolderAnimator; it is revealed without its opening");
        }
    }
}

void PrizePopup::ClickAdButton() { StartReveal(); }

void PrizePopup::ClickNormalButton() {
    // A press after the popup has begun to close, or during the reveal, changes nothing.
    if (!IsOpen() || revealing_) return;
    // A boosted or free prize needs no offer, so this button grants it too; with both flags off it
    // closes without granting and reports the close at once.
    if (isPrizeBoosted || isPrizeFree) {
        StartReveal();
        return;
    }
    ClosePopup();
    if (onPrizeClosed) onPrizeClosed();
}

void PrizePopup::StartReveal() {
    // Both buttons go away with the first press; a second event in the same frame must not grant twice.
    if (revealing_ || !IsOpen()) return;
    StartRoutine(PrizeAnimation());
}

engine::Routine PrizePopup::PrizeAnimation() {
    revealing_ = true;
    // Held as a Ref because the popup may be destroyed while the routine is suspended; self is
    // tested before a member is touched again.
    engine::Ref<PrizePopup> self(this);
    if (auto* ad = adButton.get()) ad->gameObject()->SetActive(false);
    if (auto* normal = normalButton.get()) normal->gameObject()->SetActive(false);

    // _winModified is the closure SetPrize built with the concrete prize type, which this class no
    // longer knows. The plain prize is not added as well: with a CoinPrizeBoost of 2, a 50-coin
    // prize adds 100 coins, not 150.
    if (isPrizeBoosted) {
        if (_winModified) _winModified();
    } else if (currentPrize) {
        currentPrize->AddToInventory();
    }
    engine::Trace::Write("prize", {{"id", currentPrize ? currentPrize->itemId : std::string()},
                                   {"boosted", isPrizeBoosted},
                                   {"state", "granted"}});
    co_await engine::NextFrame{};
    if (!self) co_return;

    // Closed from outside in the middle: the prize is already granted; what is left of the show is dropped.
    auto closedMidway = [this, &self]() {
        // The order matters: the lambda holds a raw this, so IsOpen may be called only once self
        // has shown that the popup still exists.
        if (!self) return true;
        if (IsOpen()) return false;
        engine::Log::Warning("PrizePopup on " + gameObject()->path() +
                             " was closed during its reveal; the prize was granted, the rest of the show is skipped");
        Finish();
        return true;
    };

    engine::Animator* holder = prizeHolderAnimator.get();
    if (isPrizeHidden && holder && !holder->HasState(0, "Open")) {
        // Nothing would ever end the wait below.
        engine::Log::Warning("PrizePopup on " + gameObject()->path() +
                             ": prizeHolderAnimator has no \"Open\" state; the prize is shown without its opening");
        holder = nullptr;
    }
    if (isPrizeHidden && holder) {
        holder->Play("Open", 0, 0.0f);
        // FinishPrizeOpenAnimator raises this flag and is reachable by name through Reflect; the
        // flag or the closing of the popup ends the wait.
        while (!prizeAnimationFinished) {
            co_await engine::EndOfFrame{};
            if (closedMidway()) co_return;
        }
    }
    if (closedMidway()) co_return;

    // The overlay is opened by the manager's own routine and shown by its own: neither may die with this
    // popup halfway, or the touch blocker would stay up and the overlay would never close.
    struct Opening {
        bool answered = false;
        engine::Ref<OverlayPopup> overlay;
        engine::RoutineHandle show;
    };
    // Shared with the callback below, which can run after this routine has ended and its locals
    // are gone.
    auto opening = std::make_shared<Opening>();
    auto* manager = OrvandiLib::Popup::PopupManager::Instance.get();
    if (manager && overlayReference.RuntimeKeyIsValid()) {
        engine::Ref<PrizePopup> owner(this);
        std::shared_ptr<OrvandiLib::Prizes::PrizeItem> prize = currentPrize;
        std::string where = "PrizePopup on " + gameObject()->path() + ": the overlay \"" + overlayReference.address;
        manager->OpenPopup(overlayReference, 100, [opening, owner, prize, where](PopupWindow* window) {
            opening->answered = true;
            auto* overlay = dynamic_cast<OverlayPopup*>(window);
            if (!overlay) {
                engine::Log::Error(where + "\" did not open as an OverlayPopup; the prize is not shown");
                if (window) window->ClosePopup();
                return;
            }
            // A late answer must not show a prize for a popup that has gone; closing the overlay
            // here keeps it from staying up with no routine to close it.
            if (!owner || !owner->IsOpen()) {
                overlay->ClosePopup();
                return;
            }
            opening->overlay = overlay;
            opening->show = overlay->StartRoutine(overlay->OpenPrize(prize));
        });
        // A template that cannot be loaded never answers (the manager has said why).
        const float deadline = engine::Time::unscaledTime() + 10.0f;
        // Counted in unscaled time, so a paused game still reaches the deadline.
        while (!opening->answered && engine::Time::unscaledTime() < deadline) {
            co_await engine::NextFrame{};
            if (closedMidway()) co_return;
        }
        // The Ref is tested too, so an overlay destroyed before its routine ends does not hold
        // this popup open.
        while (opening->show.running() && opening->overlay) {
            co_await engine::NextFrame{};
            if (closedMidway()) co_return;
        }
    } else {
        engine::Log::Error("PrizePopup on " + gameObject()->path() +
                           (manager ? ": it has no overlay to show the prize in" : ": no popup manager is running"));
    }
    if (closedMidway()) co_return;
    ClosePopup();
    Finish();
}

void PrizePopup::Finish() {
    revealing_ = false;
    if (onPrizeClosed) {
        // Taken out of the member before the call: the callback may set a new onPrizeClosed or
        // destroy the popup, and a second Finish finds nothing to call.
        auto callback = std::move(onPrizeClosed);
        onPrizeClosed = nullptr;
        callback();
    }
}
