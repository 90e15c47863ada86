/*
 * Registers the tutorial text and its trigger for reflection, after the animation and physics
 * types whose components they look up or add.
 */
#include "framework/tutorial/TutorialTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/Reflect.h"
#include "framework/tutorial/TutorialText.h"
#include "framework/tutorial/TutorialTextTrigger.h"

namespace OrvandiLib {

void RegisterTutorialTypes() {
    engine::RegisterAnimationTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterType<Tutorial::TutorialText>();
    engine::RegisterType<Tutorial::TutorialTextTrigger>();
}

}  // namespace OrvandiLib
