#pragma once
#include <memory>

#include "engine/storage/nrbf/SerialList.h"
#include "framework/saving/SaveGame.h"

namespace OrvandiLib::Saving {

// The progress table: a list of worlds, each a list of levels, indexed from 0. Indices outside the stored
// range throw std::out_of_range; SaveGame never lets that happen.
class ComposedLevelDataList {
public:
    // One world's levels in level order.
    struct Wrapper {
        engine::nrbf::SerialList<SaveGame::LevelPtr> list;
    };
    using WrapperPtr = std::shared_ptr<Wrapper>;

    engine::nrbf::SerialList<WrapperPtr> levels;

    engine::nrbf::SerialList<WrapperPtr>& GetWorlds() { return levels; }
    void Reset() { levels.Clear(); }
    void AddWorld() { levels.Add(std::make_shared<Wrapper>()); }
    void AddLevel(int world, SaveGame::LevelPtr level);
    void SetLevel(int world, int level, SaveGame::LevelPtr data);
    engine::nrbf::SerialList<SaveGame::LevelPtr>& GetLevels(int world);
    const engine::nrbf::SerialList<SaveGame::LevelPtr>& GetLevels(int world) const;
    SaveGame::LevelPtr GetLevel(int world, int level) const;
    int GetWorldCount() const { return static_cast<int>(levels.size()); }
};

}  // namespace OrvandiLib::Saving
