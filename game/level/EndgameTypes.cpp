#include "game/level/EndgameTypes.h"

#include "engine/reflect/Reflect.h"
#include "framework/popup/PopupTypes.h"
#include "game/level/EndgamePopup.h"
#include "game/level/EndgamePreview.h"

void RegisterEndgameTypes() {
    // The popup derives from the framework's window, which must be known first.
    OrvandiLib::RegisterPopupTypes();
    engine::RegisterType<EndgamePopup>();
    engine::RegisterType<EndgamePreview>();
}
