#pragma once

namespace bramblix {

// The composition root: every component, asset and record type of the engine, the framework and the game,
// and every engine system, registered once at start-up.
void RegisterAllTypes();

}  // namespace bramblix
