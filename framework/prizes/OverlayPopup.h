#pragma once
#include <memory>

#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"
#include "framework/popup/PopupWindow.h"

namespace engine {
class Image;
}
namespace OrvandiLib::Prizes {
class PrizeItem;
}

// The short full-screen show of a won prize: its icon for two seconds of real time, then it closes itself.
class OverlayPopup : public PopupWindow {
public:
    static void Reflect(engine::TypeBuilder<OverlayPopup>& t);

    engine::Ref<engine::Image> prizeImage;

    engine::Routine OpenPrize(std::shared_ptr<OrvandiLib::Prizes::PrizeItem> prize);
};
