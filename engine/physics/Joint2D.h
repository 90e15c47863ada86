#pragma once
#include <cstddef>
#include <string>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/ReflectFwd.h"

class b2Body;
class b2Joint;
class b2World;

namespace engine {

// Base of the 2D joints. A joint sits on an object with a Rigidbody2D (its own body) and ties that body to
// `connectedBody`. It acts while both bodies are in the world; a joint with no own body or no connected
// body is refused with a message naming its object. Disabling the joint or either body releases it; it
// comes back by itself when they return.
class Joint2D : public Behaviour {
public:
    static void Reflect(TypeBuilder<Joint2D>& t);
    ~Joint2D() override;

    // The body on the joint's own object.
    Rigidbody2D* attachedRigidbody() const;
    Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody2D* body);
    // Whether the two bodies still collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    // True while the joint holds its bodies in the simulation.
    bool isActive() const { return joint_ != nullptr; }
    // What the joint applied to the connected body in the last step (N, N m).
    Vector2 reactionForce() const;
    float reactionTorque() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Makes the Box2D joint between the two bodies, which already stand where their objects are.
    virtual b2Joint* Create(b2World& world, b2Body& own, b2Body& connected, std::string& error) = 0;
    // Once per step while active: keeps values that depend on the bodies (springs from masses) current.
    virtual void Refresh() {}
    // After a change Box2D cannot take on a live joint.
    void Recreate();
    void Report(const std::string& problem);
    std::string Describe() const;

    b2Joint* joint_ = nullptr;

private:
    friend class PhysicsWorld;
    template <class>
    friend class OrderedRegistry;

    Ref<Rigidbody2D> connectedBody_;
    bool enableCollision_ = false;

    bool registered_ = false;
    std::size_t registrySlot_ = ~std::size_t{0};  // the joint's place in the physics world's list
    bool wasConnected_ = false;  // a connected body that was there and got destroyed is not an authoring error
    std::string lastProblem_;
};

// A joint pinned at `anchor` on its own body (the object's local space) and at `connectedAnchor` on the
// connected body (its local space). With autoConfigureConnectedAnchor the connected anchor is taken, when
// the joint is made, as the point of the connected body under the anchor.
class AnchoredJoint2D : public Joint2D {
public:
    static void Reflect(TypeBuilder<AnchoredJoint2D>& t);

    Vector2 anchor() const { return anchor_; }
    void SetAnchor(Vector2 anchor);
    Vector2 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vector2 anchor);
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);

protected:
    // Both anchors in the frames of the Box2D bodies.
    bool LocalAnchors(b2Body& own, b2Body& connected, Vector2& ownLocal, Vector2& connectedLocal, std::string& error);

private:
    Vector2 anchor_;
    Vector2 connectedAnchor_;
    bool autoConfigureConnectedAnchor_ = true;
};

}  // namespace engine
