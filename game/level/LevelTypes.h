#pragma once

// Registers the level's component types: the game manager, the heads-up display and its fill bars, the
// display's relay to the level, stunt titles, terrain pieces and the autoplay driver.
void RegisterLevelTypes();
