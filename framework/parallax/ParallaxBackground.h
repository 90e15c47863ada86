#pragma once
#include <vector>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Image;
}

namespace OrvandiLib::Parallax {

// Scrolling background layers drawn as interface images: each frame it hands layer i's factor, direction and
// offset to the material of image i ("_Factor", "_Direction", "_Offset"); the material's shader does the
// scrolling from the camera position. The images are the ones on this object and its active children, in
// hierarchy order, each given its own copy of its material so that layers never share their parameters.
class ParallaxBackground : public engine::Behaviour {
public:
    struct ParallaxLayer {
        float factor = 0.0f;
        engine::Vector2 direction;
        engine::Vector2 offset;
        static void Reflect(engine::TypeBuilder<ParallaxLayer>& t);
    };

    std::vector<ParallaxLayer> layerData;

    void Start() override;
    void Update() override;

    const std::vector<engine::Ref<engine::Image>>& parallaxLayers() const { return parallaxLayers_; }

    static void Reflect(engine::TypeBuilder<ParallaxBackground>& t);

private:
    std::vector<engine::Ref<engine::Image>> parallaxLayers_;
    bool matched_ = false;
};

}  // namespace OrvandiLib::Parallax
