/*
 * Makes Goto and FadeIn callable by name through reflection and forwards them to the static
 * functions of Transition.
 */
#include "framework/transition/TransitionActions.h"

#include "engine/reflect/Reflect.h"
#include "framework/transition/Transition.h"

namespace OrvandiLib::Transition {

void TransitionActions::Reflect(engine::TypeBuilder<TransitionActions>& t) {
    t.Method("Goto", &TransitionActions::Goto).Method("FadeIn", &TransitionActions::FadeIn);
}

// Passing null clears any override, so the new scene's intro uses the default template.
void TransitionActions::Goto(const std::string& scene) { Transition::Goto(scene, nullptr); }

void TransitionActions::FadeIn() { Transition::FadeIn(); }

}  // namespace OrvandiLib::Transition
