#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Levels {

// One world of the catalog: its look in the menus and its level scenes in play order (index = level number).
class WorldSO final : public engine::Asset {
public:
    static void Reflect(engine::TypeBuilder<WorldSO>& t);

    std::string worldName;
    // The world's entry in the level select, and the screen's background while its levels are shown.
    std::shared_ptr<engine::Sprite> worldCover;
    std::shared_ptr<engine::Sprite> worldBackground;
    engine::Color textColor;
    // The song the world's levels play; none draws one from the settings' gameplay songs.
    std::shared_ptr<engine::AudioClip> gameplaySong;
    // Scene names (or paths) that scene loading accepts.
    std::vector<std::string> levels;

    // "World 2/Level 5" for the scene "…/World 2/Level 5.scene.json": the last folder and the file name.
    std::string GetLevelName(int level) const;
};

}  // namespace OrvandiLib::Levels
