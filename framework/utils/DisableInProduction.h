#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Utils {

// Debug-only scene objects: outside development builds the object switches itself off (with everything
// below it) at creation, before its first frame.
class DisableInProduction final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<DisableInProduction>& t);
    void Awake() override;
};

}  // namespace OrvandiLib::Utils
