#pragma once

// Registers the game's configuration types: the settings asset and the music controller.
void RegisterConfigTypes();
