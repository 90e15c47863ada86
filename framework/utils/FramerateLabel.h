#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Text;
}

namespace OrvandiLib::Utils {

// Shows the frame rate in the text label on its object, 1 / the frame's step truncated to an integer ("59" at
// 59.7 frames per second).
// While the game is paused (time scale 0) the scaled step is 0, so the real step is shown instead.
class FramerateLabel final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<FramerateLabel>& t);

    void Start() override;
    void Update() override;

    // What the label shows for a frame step (scaled first, real while the scaled one is 0).
    static std::string FramerateText(float deltaTime, float unscaledDeltaTime);

private:
    engine::Ref<engine::Text> textMesh;
};

}  // namespace OrvandiLib::Utils
