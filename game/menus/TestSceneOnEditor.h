#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// Lets a scene be started directly (--scene) and still go through start-up: when start-up has not run yet,
// it sends the game to "Load", which comes back to this scene by name. A level scene also announces its
// level indices (--world and --level, when given, win over the authored ones).
class TestSceneOnEditor final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<TestSceneOnEditor>& t);

    bool isLevel = false;
    int level = 0;
    int world = 0;

    void Awake() override;
};
