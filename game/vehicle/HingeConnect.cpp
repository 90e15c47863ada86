/*
 * Fits a piece between two anchors by moving and turning it, without scaling it. Each Update
 * starts afresh: it resets the transform, finds both anchors in the world, puts pointA on the line
 * between them and then turns the piece about pointA. The position has to be set before the turn,
 * because RotateObjectWithAnchor pivots on where pointA stands at that moment.
 */
#include "game/vehicle/HingeConnect.h"

#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "framework/utils/VectorExtensions.h"

namespace {

float ZAngle(const engine::Transform& t) { return t.eulerAngles().z; }

engine::Vector2 AnchorInWorld(const engine::Transform& t, engine::Vector2 anchor) {
    engine::Vector2 origin = t.position();
    return origin + OrvandiLib::Utils::VectorExtensions::Rotate(anchor, ZAngle(t));
}

// Signed angle from a to b in [-180, 180]; 0 when either is zero.
float SignedAngle(engine::Vector2 a, engine::Vector2 b) {
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return 0.0f;
    return std::atan2(a.x * b.y - a.y * b.x, engine::Vector2::Dot(a, b)) * engine::Mathf::Rad2Deg;
}

}  // namespace

void HingeConnect::Update() {
    if (!connectionA || !connectionB) {
        if (!reported_) {
            engine::Log::Error("HingeConnect on " + gameObject()->path() + ": connectionA and connectionB must be set");
            reported_ = true;
        }
        return;
    }
    engine::Transform* self = transform();
    self->SetPosition(engine::Vector3::zero());
    // With no rotation left, subtracting the unrotated pointA further down puts that point exactly
    // on target.
    self->SetRotation(engine::Quaternion::identity());

    engine::Vector2 pa = AnchorInWorld(*connectionA, anchorA);
    engine::Vector2 pb = AnchorInWorld(*connectionB, anchorB);
    engine::Vector2 d = pb - pa;
    float m = d.magnitude();
    engine::Vector2 n = m > 0.0f ? d / m : engine::Vector2::zero();
    float m2 = (pointA - pointB).magnitude();
    // Half the spare length goes to each end: anchors 4 apart and points 2 apart put pointA 1 unit
    // past pa. Coinciding anchors give n = 0, so pointA lands on pa.
    engine::Vector2 target = pa + n * ((m - m2) / 2.0f);
    self->SetPosition({target.x - pointA.x, target.y - pointA.y, 0.0f});

    float theta = SignedAngle(d, engine::Vector2::right());
    // theta runs from d to +x, so its negative is the heading of d: for d = (0, 1) theta is -90
    // and the piece turns by 90 plus rotationOffset.
    RotateObjectWithAnchor(pointA, rotationOffset - theta);
}

void HingeConnect::RotateObjectWithAnchor(engine::Vector2 localAnchor, float angle) {
    using OrvandiLib::Utils::VectorExtensions::Rotate;
    engine::Transform* self = transform();
    float z = ZAngle(*self);
    engine::Vector2 v = Rotate(localAnchor, z);
    engine::Vector3 before = self->position();
    self->SetRotation(engine::Quaternion::AngleZ(z + angle));
    engine::Vector2 turned = Rotate(v, angle);
    // The pivot is before + v, and subtracting the turned offset keeps it fixed. From the origin,
    // anchor (1, 0) turned by 90 moves the object to (1, -1).
    self->SetPosition({before.x + v.x - turned.x, before.y + v.y - turned.y, 0.0f});
}

void HingeConnect::Reflect(engine::TypeBuilder<HingeConnect>& t) {
    t.Field("pointA", &HingeConnect::pointA)
        .Field("connectionA", &HingeConnect::connectionA)
        .Field("anchorA", &HingeConnect::anchorA)
        .Field("pointB", &HingeConnect::pointB)
        .Field("connectionB", &HingeConnect::connectionB)
        .Field("anchorB", &HingeConnect::anchorB)
        .Field("rotationOffset", &HingeConnect::rotationOffset);
}
