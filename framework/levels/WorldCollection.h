#pragma once
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/reflect/ReflectFwd.h"
#include "framework/levels/WorldSO.h"

namespace OrvandiLib::Levels {

// The worlds in play order (index = world number). Every world holds at least one level.
class WorldCollection final : public engine::Asset {
public:
    static void Reflect(engine::TypeBuilder<WorldCollection>& t);

    std::vector<std::shared_ptr<WorldSO>> worlds;

    // The level after (world, level): the next one of the same world, else the first of the next world;
    // false, with (0, 0), after the last level of the last world. world must be a valid index.
    bool GetNextLevel(int world, int level, int& nextWorld, int& nextLevel) const;
};

}  // namespace OrvandiLib::Levels
