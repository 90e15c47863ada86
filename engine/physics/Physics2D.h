#pragma once
#include <limits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit2D.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

// A line of the physics debug overlay, in world units.
struct PhysicsDebugLine {
    Vector2 from;
    Vector2 to;
    Color color;
};

// The 2D physics seen from game code: gravity, queries, the collision matrix and the bodies present.
//
// The settings come from the "physics" section of content/ProjectSettings.json, read when the world is
// first needed (and again after Runtime::Reset):
//   {"gravity": [0, -9.81], "velocityIterations": 8, "positionIterations": 3,
//    "defaultFriction": 0.4, "defaultBounciness": 0,
//    "ignoreLayerPairs": [["Player", "Ragdoll"], ["Debris", 7]]}
// Layers are named by the project's layer names or numbered 0-31; every pair not listed collides.
class Physics2D {
public:
    static constexpr int kAllLayers = ~0;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);

    // The first collider along the ray within distance whose object's layer is in layerMask. Trigger
    // areas are hit too. A ray that starts inside a collider reports that collider at distance 0.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                int layerMask = kAllLayers);

    // Whether the two colliders touch each other. Kept until switched back or either collider is destroyed.
    static void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // Every Rigidbody2D present: enabled and on an active object, simulated or not. Use them now; keep Refs.
    static std::vector<Rigidbody2D*> GetAllBodies();

    // The debug overlay: collider outlines, joints (anchors and the bodies they tie) and contact points.
    static std::vector<PhysicsDebugLine> DebugLines();
};

}  // namespace engine
