/*
 * Maps int world and level numbers onto the nested lists; the level methods reach their world
 * through GetLevels, so they share its range check.
 */
#include "framework/saving/ComposedLevelDataList.h"

#include <stdexcept>

namespace OrvandiLib::Saving {
namespace {
size_t Index(int i) {
    // Checked before the cast, which would turn -1 into the largest size_t and hide the real
    // mistake behind a huge index.
    if (i < 0) throw std::out_of_range("negative index");
    return static_cast<size_t>(i);
}
}  // namespace

void ComposedLevelDataList::AddLevel(int world, SaveGame::LevelPtr level) { GetLevels(world).Add(std::move(level)); }

void ComposedLevelDataList::SetLevel(int world, int level, SaveGame::LevelPtr data) {
    GetLevels(world).Set(Index(level), std::move(data));
}

engine::nrbf::SerialList<SaveGame::LevelPtr>& ComposedLevelDataList::GetLevels(int world) {
    return levels.at(Index(world))->list;
}

const engine::nrbf::SerialList<SaveGame::LevelPtr>& ComposedLevelDataList::GetLevels(int world) const {
    return levels.at(Index(world))->list;
}

SaveGame::LevelPtr ComposedLevelDataList::GetLevel(int world, int level) const {
    return GetLevels(world).at(Index(level));
}

}  // namespace OrvandiLib::Saving
