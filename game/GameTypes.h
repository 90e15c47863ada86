#pragma once

// Registers every component and asset type of the game.
void RegisterGameTypes();
