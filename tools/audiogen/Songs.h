#pragma once
#include <string>
#include <vector>

#include "AudioBuffer.h"

namespace audiogen {

struct SongRecipe {
    std::string name;
    bool menu;  // menu music, else gameplay music
    AudioBuffer (*make)();
};

const std::vector<SongRecipe>& SongRecipes();

}  // namespace audiogen
