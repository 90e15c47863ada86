#pragma once
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/render/Sprite.h"

namespace OrvandiLib::Prizes {

// A prize definition, a data asset: an id unique within its database and the picture shown when it is won.
// What winning it means is the concrete class's business.
class PrizeItem : public engine::Asset {
public:
    static void Reflect(engine::TypeBuilder<PrizeItem>& t);

    std::string itemId;
    std::shared_ptr<engine::Sprite> itemIcon;

    virtual void AddToInventory() = 0;

    // "Coins (CoinPrize)": the asset's name and its class, for log lines.
    std::string Describe() const;
};

}  // namespace OrvandiLib::Prizes
