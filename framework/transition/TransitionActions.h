#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Transition {

// Lets buttons and animation events start a scene change or uncover the screen.
class TransitionActions final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<TransitionActions>& t);

    void Goto(const std::string& scene);
    void FadeIn();
};

}  // namespace OrvandiLib::Transition
