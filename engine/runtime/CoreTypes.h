#pragma once

namespace engine {

// Registers the core's own types (Transform) and its frame systems. Safe to call more than once.
void RegisterCoreTypes();

}  // namespace engine
