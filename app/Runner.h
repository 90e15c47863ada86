#pragma once
#include "app/Options.h"

namespace bramblix {

// Starts the engine with the options, plays until the run ends, and returns the exit status.
int Run(const Options& options);

}  // namespace bramblix
