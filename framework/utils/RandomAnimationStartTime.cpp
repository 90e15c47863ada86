/*
 * Looks up the Animator once at start and plays the state called animationName from a random
 * offset; with no Animator it logs the object's path and plays nothing.
 */
#include "framework/utils/RandomAnimationStartTime.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Utils {

void RandomAnimationStartTime::Start() {
    animator_ = GetComponent<engine::Animator>();
    if (!animator_) {
        engine::Log::Error("RandomAnimationStartTime on " + gameObject()->path() + ": no Animator on the object");
        return;
    }
    // The offset is drawn per instance, so objects sharing an animationName start apart.
    animator_->Play(animationName, 0, engine::Random::value());
}

void RandomAnimationStartTime::Reflect(engine::TypeBuilder<RandomAnimationStartTime>& t) {
    t.Field("animationName", &RandomAnimationStartTime::animationName);
}

}  // namespace OrvandiLib::Utils
