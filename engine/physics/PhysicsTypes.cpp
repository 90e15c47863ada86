/*
 * Makes the physics asset and component types known to the reflection registry, then hands the
 * PhysicsWorld singleton to the runtime as a system.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/FixedJoint2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

namespace engine {

void RegisterPhysicsTypes() {
    RegisterType<PhysicsMaterial2D>();
    RegisterType<Rigidbody2D>();
    RegisterType<Collider2D>();
    RegisterType<BoxCollider2D>();
    RegisterType<CircleCollider2D>();
    RegisterType<PolygonCollider2D>();
    RegisterType<EdgeCollider2D>();
    RegisterType<CapsuleCollider2D>();
    RegisterType<Joint2D>();
    RegisterType<AnchoredJoint2D>();
    RegisterType<WheelJoint2D>();
    RegisterType<HingeJoint2D>();
    RegisterType<FixedJoint2D>();
    // The runtime receives a plain pointer. It stays valid until the process ends because
    // PhysicsWorld::Get never destroys its object, and each call passes the same one.
    Runtime::Get().AddSystem(&PhysicsWorld::Get());
}

}  // namespace engine
