#pragma once
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/reflect/EditorEvent.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Utils {

// Lets an animation clip fire one of several designer-wired events: the clip's event calls CallEvent with
// the index as its integer argument.
class AnimationEventForwarder : public engine::Behaviour {
public:
    std::vector<engine::EditorEvent> actions;

    void CallEvent(int index);
    static void Reflect(engine::TypeBuilder<AnimationEventForwarder>& t);
};

}  // namespace OrvandiLib::Utils
