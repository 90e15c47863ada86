#include "framework/utils/AnimationEventForwarder.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Utils {

void AnimationEventForwarder::CallEvent(int index) {
    // An index outside the list is a wiring mistake in the clip; say so instead of failing the frame.
    if (index < 0 || index >= static_cast<int>(actions.size())) {
        engine::Log::Error("AnimationEventForwarder on " + gameObject()->path() + ": no action " +
                           std::to_string(index) + " (it has " + std::to_string(actions.size()) + ")");
        return;
    }
    actions[static_cast<size_t>(index)].Invoke();
}

void AnimationEventForwarder::Reflect(engine::TypeBuilder<AnimationEventForwarder>& t) {
    t.Field("actions", &AnimationEventForwarder::actions).Method("CallEvent", &AnimationEventForwarder::CallEvent);
}

}  // namespace OrvandiLib::Utils
