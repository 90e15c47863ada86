#pragma once

// Registers the level complete popup and its preview.
void RegisterEndgameTypes();
