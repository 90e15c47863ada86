/*
 * Puts the prize's icon on the popup and closes it after a wait in real time, which a paused or
 * slowed game does not stretch.
 */
#include "framework/prizes/OverlayPopup.h"

#include "engine/reflect/Reflect.h"
#include "engine/ui/Image.h"
#include "framework/prizes/PrizeItem.h"

void OverlayPopup::Reflect(engine::TypeBuilder<OverlayPopup>& t) {
    t.Base<PopupWindow>().Field("prizeImage", &OverlayPopup::prizeImage);
}

engine::Routine OverlayPopup::OpenPrize(std::shared_ptr<OrvandiLib::Prizes::PrizeItem> prize) {
    if (engine::Image* image = prizeImage.get(); image && prize) image->SetSprite(prize->itemIcon);
    co_await engine::WaitForSecondsRealtime{2.0f};
    ClosePopup();
}
