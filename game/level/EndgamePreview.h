#pragma once
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"

// Opens the level complete popup with an authored result, so its look and timing can be checked in a scene
// of its own without playing a level to its end.
class EndgamePreview : public engine::Behaviour {
public:
    engine::AssetReference popup;
    int score = 0;
    std::vector<float> scores;
    int medal = 0;
    // The level stands still behind the real popup; so does the preview.
    bool freezeTime = true;

    void Start() override;

    static void Reflect(engine::TypeBuilder<EndgamePreview>& t);

private:
    engine::Routine Open();
};
