#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Animator;
}

namespace OrvandiLib::Utils {

// Starts a looping animation at a random point of its cycle, so that a row of the same prop does not bob or
// glow in step.
class RandomAnimationStartTime : public engine::Behaviour {
public:
    std::string animationName;

    void Start() override;

    static void Reflect(engine::TypeBuilder<RandomAnimationStartTime>& t);

private:
    engine::Ref<engine::Animator> animator_;
};

}  // namespace OrvandiLib::Utils
