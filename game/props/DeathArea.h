#pragma once
#include <memory>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// Water, lava or a bottomless pit: the car that falls in catches fire, which ends the run.
class DeathArea : public engine::Behaviour {
public:
    std::string sfxOnFall;
    std::shared_ptr<engine::Prefab> particleFXonFall;  // may be empty
    bool enableBubbles = false;

    void OnTriggerEnter2D(engine::Collider2D& other) override;

    static void Reflect(engine::TypeBuilder<DeathArea>& t);
};
