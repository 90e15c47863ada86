#include "game/vehicle/StandingBody.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"

void StandingBody::Start() {
    body_ = GetComponent<engine::Rigidbody2D>();
    if (!body_) engine::Log::Error("StandingBody on " + gameObject()->path() + ": no Rigidbody2D on the object");
    engine::Vector3 p = transform()->localPosition();
    originalLocalPosition_ = {p.x, p.y};
}

void StandingBody::FixedUpdate() {
    if (!body_) return;
    engine::Vector3 p = transform()->localPosition();
    engine::Vector2 d = originalLocalPosition_ - engine::Vector2{p.x, p.y};
    // The displacement is measured in the parent's frame; the pull has to point back to the seat in the
    // world, or a driver hanging upside down would be pushed away from it.
    engine::Vector2 pull = d * backForce;
    if (engine::Transform* parent = transform()->parent()) pull = parent->TransformDirection({pull.x, pull.y, 0.0f});
    body_->AddForce(pull);
    if (d.magnitude() > maxDistance) {
        engine::Vector2 step = d.normalized() * maxDistance;
        transform()->SetLocalPosition({p.x + step.x, p.y + step.y, p.z});
    }
}

void StandingBody::Reflect(engine::TypeBuilder<StandingBody>& t) {
    t.Field("backForce", &StandingBody::backForce).Field("maxDistance", &StandingBody::maxDistance);
}
