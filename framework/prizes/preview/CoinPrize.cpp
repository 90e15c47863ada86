/*
 * Grants coins by adding them to the loaded save record and saving at once. Plain and boosted
 * prizes both end in AddCoins, so the error for a missing record, the trace and the save happen in
 * one place.
 */
#include "framework/prizes/preview/CoinPrize.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/reflect/Reflect.h"
#include "framework/saving/SaveGame.h"
#include "framework/saving/SaveGameManager.h"

namespace OrvandiLib::Prizes {

void CoinPrize::Reflect(engine::TypeBuilder<CoinPrize>& t) { t.Base<PrizeItem>().Field("coins", &CoinPrize::coins); }

int CoinPrize::Currency() {
    auto* manager = Saving::SaveGameManager::Instance.get();
    Saving::SaveGame* record = manager ? manager->GetSaveGame<Saving::SaveGame>() : nullptr;
    return record ? record->currency : 0;
}

void CoinPrize::AddCoins(int amount, const std::string& why) {
    auto* manager = Saving::SaveGameManager::Instance.get();
    Saving::SaveGame* record = manager ? manager->GetSaveGame<Saving::SaveGame>() : nullptr;
    if (!record) {
        engine::Log::Error("CoinPrize: no save record is loaded; " + std::to_string(amount) + " coins are lost");
        return;
    }
    record->currency += amount;
    engine::Trace::Write("currency", {{"added", amount}, {"currency", record->currency}, {"by", why}});
    // manager cannot be null here, since record is only found through it.
    manager->SaveGame();
}

void CoinPrize::AddToInventory() { AddCoins(coins, itemId); }

void CoinPrizeBoost::AddModifiedPrizeToInventory(const std::shared_ptr<CoinPrize>& prize) {
    if (!prize) return;
    // Boosting replaces the plain amount: 50 coins with a multiplier of 3 add 150, traced under
    // the item id followed by " x3".
    CoinPrize::AddCoins(prize->coins * multiplier_, prize->itemId + " x" + std::to_string(multiplier_));
}

}  // namespace OrvandiLib::Prizes
