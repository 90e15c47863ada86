#pragma once

// Registers the level props (pickups, crates, bumpers, chickens, death areas, explosives, fire rings,
// ground boost pads) and what their prefabs are made of.
void RegisterPropsTypes();
