#pragma once
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

// On a linking piece (a limb between two joints): every frame the piece is placed and turned so that it
// spans the gap between an anchor on one transform and an anchor on another, centred between them.
class HingeConnect : public engine::Behaviour {
public:
    // "Point A"
    engine::Vector2 pointA;
    engine::Ref<engine::Transform> connectionA;
    engine::Vector2 anchorA;  // in connectionA's frame, rotation only
    // "Point B"
    engine::Vector2 pointB;
    engine::Ref<engine::Transform> connectionB;
    engine::Vector2 anchorB;
    float rotationOffset = 0.0f;

    void Update() override;
    // Turns the object by angle degrees about the world point that localAnchor marks, keeping it in place.
    void RotateObjectWithAnchor(engine::Vector2 localAnchor, float angle);

    static void Reflect(engine::TypeBuilder<HingeConnect>& t);

private:
    bool reported_ = false;
};
