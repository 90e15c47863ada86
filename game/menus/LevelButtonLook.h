#pragma once
#include <memory>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class GameObject;
class Image;
class Selectable;
class Sprite;
}  // namespace engine

// The level button's two faces: while its button cannot be used it shows the padlock face and hides the
// number, so a locked level reads as locked at a glance and not merely as a paler button.
class LevelButtonLook final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<LevelButtonLook>& t);

    engine::Ref<engine::Selectable> button;
    engine::Ref<engine::Image> face;
    std::shared_ptr<engine::Sprite> usableSprite;
    std::shared_ptr<engine::Sprite> lockedSprite;
    engine::Ref<engine::GameObject> number;

    void LateUpdate() override;
};
