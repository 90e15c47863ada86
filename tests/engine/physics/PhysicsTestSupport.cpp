/*
 * Builds the two shapes the physics tests use most, a falling ball and a box without a body.
 */
#include "PhysicsTestSupport.h"

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"

namespace physicstest {

engine::Rigidbody2D* PhysicsTest::Ball(const std::string& name, engine::Vector2 position, float radius, int layer) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetActive(false);  // authored before it wakes, like an object from a scene file
    go->transform()->SetPosition(position);
    go->SetLayer(layer);
    auto* body = go->AddComponent<engine::Rigidbody2D>();
    go->AddComponent<engine::CircleCollider2D>()->SetRadius(radius);
    go->SetActive(true);
    return body;
}

// Unlike the ball, the box is active from the start, so its size and trigger flag are set on a
// live collider; both must take effect before the next step.
engine::Collider2D* PhysicsTest::StaticBox(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                                           int layer, bool trigger) {
    engine::GameObject* go = Object(name, centre, layer);
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return box;
}

}  // namespace physicstest
