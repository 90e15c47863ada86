#pragma once

namespace engine {

// Registers the 2D physics components (Rigidbody2D, the colliders, the joints), the PhysicsMaterial2D asset
// type and installs the physics step in the frame. Safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace engine
