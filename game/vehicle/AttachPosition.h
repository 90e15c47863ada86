#pragma once
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

// Keeps its object at another transform's position plus an offset, after every other per-frame update. A target
// that goes away (a burst tyre's dust losing its wheel) leaves the object where it was; one never set is reported.
class AttachPosition : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    engine::Vector3 offset;

    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<AttachPosition>& t);

private:
    bool reported_ = false;
    bool followed_ = false;  // the target was there once
};
