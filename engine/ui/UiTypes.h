#pragma once

namespace engine {

// Registers the UI component types, the font loader, the UI pass and the input script's UI handler. Safe to
// call more than once.
void RegisterUiTypes();

}  // namespace engine
