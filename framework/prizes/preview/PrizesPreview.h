#pragma once
#include <memory>
#include <string>

#include "engine/assets/Addressables.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Text;
}

namespace OrvandiLib::Prizes {

class ItemDatabase;
class StandInOffer;

// The "Prizes" scene's buttons: each opens one of the prize popups the way a game would, with the coin
// prizes of its database, the stand-in offer behind the ad buttons, and the coins the save record holds.
class PrizesPreview final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<PrizesPreview>& t);

    engine::AssetReference prizePopup;
    engine::AssetReference prizeBarPopup;
    engine::AssetReference overlayPopup;
    std::shared_ptr<ItemDatabase> database;
    std::string prizeId;
    std::string boostedPrizeId;
    engine::Ref<StandInOffer> offer;
    engine::Ref<engine::Text> currencyText;

    void OpenFreePrize();
    void OpenHiddenPrize();
    void OpenBoostedPrize();
    void OpenBarOverflow();
    void OpenBarMilestones();
    void OpenBarCooldown();

    void Update() override;

private:
    void OpenPrize(const std::string& id, bool hidden, bool boosted, bool free);
    void OpenBar(float from, float increase);
    int shownCurrency_ = -1;
};

}  // namespace OrvandiLib::Prizes
