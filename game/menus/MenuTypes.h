#pragma once

// Registers start-up, the main menu, the settings and message popups and the quick press button.
void RegisterMenuTypes();
