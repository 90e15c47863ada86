#pragma once
#include "engine/animation/StateMachineBehaviour.h"

namespace OrvandiLib::Utils {

// Attached to an animator state: when the animator leaves that state, its object is destroyed (a one-shot
// effect whose last state hands over to an empty one).
class DestroyAfter : public engine::StateMachineBehaviour {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
};

}  // namespace OrvandiLib::Utils
