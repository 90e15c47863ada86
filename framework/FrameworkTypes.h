#pragma once

namespace OrvandiLib {

// Registers every component, asset and record type of the framework (and what they need loaded).
void RegisterFrameworkTypes();

}  // namespace OrvandiLib
