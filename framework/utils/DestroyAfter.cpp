/*
 * Destroys the game object that owns the animator on leaving the state, whatever the state info or
 * layer says.
 */
#include "framework/utils/DestroyAfter.h"

#include "engine/animation/Animator.h"
#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace OrvandiLib::Utils {

void DestroyAfter::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    engine::Destroy(animator.gameObject());
}

}  // namespace OrvandiLib::Utils
