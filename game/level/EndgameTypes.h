#pragma once

// Registers the level complete popup.
void RegisterEndgameTypes();
