/*
 * Deactivates its game object in Awake unless the application reports a debug build; in a debug
 * build it does nothing.
 */
#include "framework/utils/DisableInProduction.h"

#include "engine/core/Application.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Utils {

void DisableInProduction::Reflect(engine::TypeBuilder<DisableInProduction>&) {}

void DisableInProduction::Awake() {
    if (!engine::Application::isDebugBuild()) gameObject()->SetActive(false);
}

}  // namespace OrvandiLib::Utils
