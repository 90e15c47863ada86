/*
 * Registers the prize system's classes with the engine's type registry through a single call,
 * after the popup types they build on.
 */
#include "framework/prizes/PrizeTypes.h"

#include "engine/reflect/Reflect.h"
#include "framework/popup/PopupTypes.h"
#include "framework/prizes/ComposedButton.h"
#include "framework/prizes/ItemDatabase.h"
#include "framework/prizes/OverlayPopup.h"
#include "framework/prizes/PrizeBar.h"
#include "framework/prizes/PrizePopup.h"
#include "framework/prizes/preview/CoinPrize.h"
#include "framework/prizes/preview/PrizesPreview.h"
#include "framework/prizes/preview/StandInOffer.h"

namespace OrvandiLib {

void RegisterPrizeTypes() {
    RegisterPopupTypes();
    // Kept ahead of CoinPrize, whose Reflect names PrizeItem as its base, just as the popup types
    // come before the windows built on PopupWindow.
    engine::RegisterType<Prizes::PrizeItem>();
    engine::RegisterType<Prizes::ItemDatabase>();
    engine::RegisterType<Prizes::ComposedButton>();
    engine::RegisterType<PrizePopup>();
    engine::RegisterType<OverlayPopup>();
    engine::RegisterType<PrizeBar>();
    engine::RegisterType<Prizes::CoinPrize>();
    engine::RegisterType<Prizes::StandInOffer>();
    engine::RegisterType<Prizes::PrizesPreview>();
}

}  // namespace OrvandiLib
