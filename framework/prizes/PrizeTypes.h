#pragma once

namespace OrvandiLib {

// Prize items, the item database, the prize popups and the preview scene's pieces.
void RegisterPrizeTypes();

}  // namespace OrvandiLib
