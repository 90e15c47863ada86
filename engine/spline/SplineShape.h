#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/spline/Spline.h"

namespace engine {

// A curve a designer draws on an object: the control points live in the object's local space. The shape
// only holds the curve; SplineRenderer on the same object draws it, and in development runs the shape draws
// its points and handles as gizmos so that a curve whose drawing is switched off can still be seen.
class SplineShape : public Behaviour {
public:
    Spline spline;

    void LateUpdate() override;
    bool runsInEditMode() const override { return true; }

    static void Reflect(TypeBuilder<SplineShape>& t);
};

}  // namespace engine
