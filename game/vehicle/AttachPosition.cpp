/*
 * Moves the object in the late update; two flags keep the missing-target error to one message, and
 * to none once a target has been followed.
 */
#include "game/vehicle/AttachPosition.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"

void AttachPosition::LateUpdate() {
    if (!target) {
        if (!followed_ && !reported_) {
            engine::Log::Error("AttachPosition on " + gameObject()->path() + ": target is not set");
        }
        reported_ = true;
        return;
    }
    followed_ = true;
    transform()->SetPosition(target->position() + offset);
}

void AttachPosition::Reflect(engine::TypeBuilder<AttachPosition>& t) {
    t.Field("target", &AttachPosition::target).Field("offset", &AttachPosition::offset);
}
