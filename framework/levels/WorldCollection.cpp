/*
 * Finds the level that follows a given one by walking the ordered world list, moving to the next
 * world when the current one has no further level.
 */
#include "framework/levels/WorldCollection.h"

#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Levels {

void WorldCollection::Reflect(engine::TypeBuilder<WorldCollection>& t) { t.Field("worlds", &WorldCollection::worlds); }

bool WorldCollection::GetNextLevel(int world, int level, int& nextWorld, int& nextLevel) const {
    // Out-of-range or empty entries are authoring errors; they read as worlds without levels.
    const WorldSO* current =
        world >= 0 && world < static_cast<int>(worlds.size()) ? worlds[static_cast<size_t>(world)].get() : nullptr;
    if (current && level + 1 < static_cast<int>(current->levels.size())) {
        nextWorld = world;
        nextLevel = level + 1;
        return true;
    }
    // The next world is taken without checking that it has levels. With worlds of 3 and 2 levels,
    // (0, 2) gives (1, 0) and (1, 1) gives false.
    if (world + 1 < static_cast<int>(worlds.size())) {
        nextWorld = world + 1;
        nextLevel = 0;
        return true;
    }
    nextWorld = 0;
    nextLevel = 0;
    return false;
}

}  // namespace OrvandiLib::Levels
