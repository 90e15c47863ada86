#pragma once
#include "engine/assets/Asset.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {

// Surface of a collider: friction and bounciness, shared by every collider that names the asset.
// A data asset: {"type": "PhysicsMaterial2D", "friction": 0.4, "bounciness": 0}. Colliders read it when
// their shapes are made; changing a loaded material affects colliders made afterwards.
class PhysicsMaterial2D : public Asset {
public:
    static void Reflect(TypeBuilder<PhysicsMaterial2D>& t);

    float friction() const { return friction_; }
    void SetFriction(float friction);
    // 0 keeps no speed after a hit, 1 bounces back at full speed.
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    void OnLoaded() override;

private:
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
};

}  // namespace engine
