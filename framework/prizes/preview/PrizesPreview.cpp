/*
 * Drives the preview scene: each button method asks the popup manager for a window and sets it up
 * in the callback that receives it. The prize buttons look up a CoinPrize first and open nothing
 * without one; the bar buttons pass fixed numbers to a PrizeBar. The callbacks capture copies and
 * Refs rather than the preview itself, so they do not depend on it still existing when the window
 * arrives. Update polls the save record's coins, so a grant shows up without the popups knowing of
 * the label.
 */
#include "framework/prizes/preview/PrizesPreview.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"
#include "framework/popup/PopupManager.h"
#include "framework/prizes/ItemDatabase.h"
#include "framework/prizes/PrizeBar.h"
#include "framework/prizes/PrizePopup.h"
#include "framework/prizes/preview/CoinPrize.h"
#include "framework/prizes/preview/StandInOffer.h"

namespace OrvandiLib::Prizes {

void PrizesPreview::Reflect(engine::TypeBuilder<PrizesPreview>& t) {
    t.Field("prizePopup", &PrizesPreview::prizePopup)
        .Field("prizeBarPopup", &PrizesPreview::prizeBarPopup)
        .Field("overlayPopup", &PrizesPreview::overlayPopup)
        .Field("database", &PrizesPreview::database)
        .Field("prizeId", &PrizesPreview::prizeId)
        .Field("boostedPrizeId", &PrizesPreview::boostedPrizeId)
        .Field("offer", &PrizesPreview::offer)
        .Field("currencyText", &PrizesPreview::currencyText)
        .Method("OpenFreePrize", &PrizesPreview::OpenFreePrize)
        .Method("OpenHiddenPrize", &PrizesPreview::OpenHiddenPrize)
        .Method("OpenBoostedPrize", &PrizesPreview::OpenBoostedPrize)
        .Method("OpenBarOverflow", &PrizesPreview::OpenBarOverflow)
        .Method("OpenBarMilestones", &PrizesPreview::OpenBarMilestones)
        .Method("OpenBarCooldown", &PrizesPreview::OpenBarCooldown);
}

void PrizesPreview::Update() {
    int coins = CoinPrize::Currency();
    // shownCurrency_ starts at -1, so the first Update writes the label even for 0 coins;
    // afterwards the text is only rebuilt when the number changes.
    if (coins == shownCurrency_) return;
    shownCurrency_ = coins;
    if (engine::Text* text = currencyText.get()) text->SetText("Moedas: " + std::to_string(coins));
}

void PrizesPreview::OpenFreePrize() { OpenPrize(prizeId, false, false, true); }
// Neither boosted nor free: only the ad button grants this prize.
void PrizesPreview::OpenHiddenPrize() { OpenPrize(prizeId, true, false, false); }
void PrizesPreview::OpenBoostedPrize() { OpenPrize(boostedPrizeId, true, true, false); }

void PrizesPreview::OpenPrize(const std::string& id, bool hidden, bool boosted, bool free) {
    if (!database) {
        engine::Log::Error("PrizesPreview on " + gameObject()->path() + " has no database");
        return;
    }
    PrizePopup::PrizePopupParameters<CoinPrize> parameters;
    parameters.prize = database->GetItemDefinition<CoinPrize>(id);
    if (!parameters.prize) return;  // the look-up has said why
    parameters.isPrizeHidden = hidden;
    parameters.isPrizeBoosted = boosted;
    parameters.isPrizeFree = free;
    // Doubles the prize, so 50 coins become 100.
    if (boosted) parameters.modification = std::make_shared<CoinPrizeBoost>(2);
    engine::AssetReference overlay = overlayPopup;
    engine::Ref<StandInOffer> stand = offer;
    Popup::PopupManager::Instance->OpenPopup(prizePopup, 60, [parameters, overlay, stand](PopupWindow* window) {
        auto* popup = dynamic_cast<PrizePopup*>(window);
        if (!popup) {
            engine::Log::Error("PrizesPreview: the prize popup template has no PrizePopup");
            return;
        }
        popup->SetPrize(parameters, overlay);
        if (StandInOffer* o = stand.get()) {
            // Restart comes before Serve, so the new button is handed the not-ready state instead
            // of a readiness left from an earlier popup, and is switched on when the new wait
            // ends.
            o->Restart();
            o->Serve(popup->adButton.get());
        }
        popup->onPrizeClosed = [] { engine::Trace::Write("prize", {{"state", "closed"}}); };
    });
}

// 80 + 30 is 110 on a bar of 100 units, so 10 are left for the overflow callback.
void PrizesPreview::OpenBarOverflow() { OpenBar(80.0f, 30.0f); }
// 20 + 40 stops at 60, short of a full bar.
void PrizesPreview::OpenBarMilestones() { OpenBar(20.0f, 40.0f); }

void PrizesPreview::OpenBar(float from, float increase) {
    Popup::PopupManager::Instance->OpenPopup(prizeBarPopup, 60, [from, increase](PopupWindow* window) {
        auto* bar = dynamic_cast<PrizeBar*>(window);
        if (!bar) {
            engine::Log::Error("PrizesPreview: the prize bar template has no PrizeBar");
            return;
        }
        bar->SetBarContents(
            from, 100.0f, increase,
            [](int index) -> engine::Routine {
                engine::Trace::Write("milestone", {{"index", index}});
                // The bar waits for this routine, so each milestone holds the fill for 0.35
                // seconds of real time.
                co_await engine::WaitForSecondsRealtime{0.35f};
            },
            [](float overflow) { engine::Trace::Write("overflow", {{"amount", overflow}}); });
    });
}

void PrizesPreview::OpenBarCooldown() {
    Popup::PopupManager::Instance->OpenPopup(prizeBarPopup, 60, [](PopupWindow* window) {
        // With an hoursCooldown of 6, a bar 95 minutes ago leaves 4 hours 25 minutes.
        if (auto* bar = dynamic_cast<PrizeBar*>(window)) {
            // The last bar was a little while ago: most of the cooldown is left.
            bar->SetBarCooldown(PrizeBar::now() - std::chrono::minutes(95));
        }
    });
}

}  // namespace OrvandiLib::Prizes
