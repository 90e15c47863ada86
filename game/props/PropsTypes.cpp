/*
 * Registers the component types that prop prefabs are built from: engine types first, then the
 * framework's, then the props themselves. It also hooks the reset of the props' once-only warnings
 * into the runtime, so one call sets up both.
 */
#include "game/props/PropsTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/RenderTypes.h"
#include "framework/FrameworkTypes.h"
#include "game/props/BoostCollectable.h"
#include "game/props/BreakableBox.h"
#include "game/props/Bumper.h"
#include "game/props/Chicken.h"
#include "game/props/Damageable.h"
#include "game/props/DeathArea.h"
#include "game/props/ExplosionTNT.h"
#include "game/props/FireRing.h"
#include "game/props/GroundBoost.h"
#include "game/props/PropEffects.h"

void RegisterPropsTypes() {
    // The prop prefabs are bodies, colliders, sprites, animators and particle effects.
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterParticleTypes();
    // Effects remove themselves and looping props start at random phases with the framework's helpers.
    OrvandiLib::RegisterFrameworkTypes();

    // ExplosionTNT names this type as its base when it is reflected, and here the base is
    // registered ahead of it.
    engine::RegisterType<Damageable>();
    engine::RegisterType<BoostCollectable>();
    engine::RegisterType<BreakableBox>();
    engine::RegisterType<Bumper>();
    engine::RegisterType<Chicken>();
    engine::RegisterType<DeathArea>();
    engine::RegisterType<ExplosionTNT>();
    engine::RegisterType<FireRing>();
    engine::RegisterType<GroundBoost>();
    // Without this, a warning reported before an engine reset would stay silent after it.
    PropEffects::InstallResetHook();
}
