/*
 * Hooks animation into the engine: reflected types and suffix-keyed loaders go to their
 * registries, and the runtime is given the same AnimationSystem instance that animators add
 * themselves to when they are enabled.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

namespace engine {

void RegisterAnimationTypes() {
    RegisterType<AnimationClip>();
    RegisterType<AnimatorController>();
    RegisterType<Animator>();
    AssetDatabase::RegisterLoader(".anim.json", &AnimationClip::LoadFile);
    AssetDatabase::RegisterLoader(".controller.json", &AnimatorController::LoadFile);
    Runtime::Get().AddSystem(&AnimationSystem::Get());
}

}  // namespace engine
