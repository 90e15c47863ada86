#pragma once
#include <string>
#include <vector>

#include "AudioBuffer.h"

namespace audiogen {

// One game sound effect: the name the game plays it by, the volume its table entry gets, and how to make it.
struct EffectRecipe {
    std::string name;
    double volume;
    bool loops;
    // How far (dB) the loudest peak is pushed into the limiter: short, spiky sounds gain loudness from it.
    double drive;
    AudioBuffer (*make)();
};

const std::vector<EffectRecipe>& EffectRecipes();

}  // namespace audiogen
