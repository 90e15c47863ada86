#pragma once
#include <memory>

#include "engine/reflect/ReflectFwd.h"
#include "framework/prizes/PrizeItem.h"
#include "framework/prizes/PrizeModification.h"

namespace OrvandiLib::Prizes {

// The preview's prize: a number of coins added to the save record's currency (and saved).
class CoinPrize final : public PrizeItem {
public:
    static void Reflect(engine::TypeBuilder<CoinPrize>& t);

    int coins = 0;

    void AddToInventory() override;
    // The record's currency now; 0 without a loaded record.
    static int Currency();
    static void AddCoins(int amount, const std::string& why);
};

// The preview's boost: the same coins, multiplied.
class CoinPrizeBoost final : public PrizeModification<CoinPrize> {
public:
    explicit CoinPrizeBoost(int multiplier) : multiplier_(multiplier) {}
    void AddModifiedPrizeToInventory(const std::shared_ptr<CoinPrize>& prize) override;

private:
    int multiplier_;
};

}  // namespace OrvandiLib::Prizes
