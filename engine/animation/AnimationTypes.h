#pragma once

namespace engine {

// Animators, clips (*.anim.json) and controllers (*.controller.json): registers the types, the two file
// loaders and the animation system that evaluates animators every frame.
void RegisterAnimationTypes();

}  // namespace engine
