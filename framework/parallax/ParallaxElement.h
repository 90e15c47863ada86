#pragma once
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Parallax {

// Places a scene object between the camera and the world: each axis follows the world by
// factor × direction (1 stays where it started, 0 rides along with the camera), plus a fixed offset.
class ParallaxElement : public engine::Behaviour {
public:
    enum class UpdateMode { Normal = 0, Fixed = 1, Late = 2 };

    float factor = 0.0f;
    engine::Vector2 direction;
    engine::Vector2 offset;
    UpdateMode updateMode = UpdateMode::Normal;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // One repositioning against the main camera.
    void UpdatePosition();

    engine::Vector2 originalPos() const { return originalPos_; }

    static void Reflect(engine::TypeBuilder<ParallaxElement>& t);

private:
    engine::Vector2 originalPos_;
};

}  // namespace OrvandiLib::Parallax

BRAMBLIX_ENUM_NAMES(OrvandiLib::Parallax::ParallaxElement::UpdateMode, "Normal", "Fixed", "Late");
