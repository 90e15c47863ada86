#pragma once

namespace OrvandiLib {

// Registers the popup manager and window, the blur renderer with its two effects, and the scene transition
// components (with the UI, rendering and animation they stand on). Safe to call more than once.
void RegisterPopupTypes();

}  // namespace OrvandiLib
