#pragma once
#include <map>

#include "engine/object/Ref.h"

namespace engine {
class GameObject;
}

class GameManager;

// The looped scenery: the authored chunk becomes a hidden template at start, and copies of it stand in the
// chunk the car is in and the two beside it, made and removed as the car moves on. Part of GameManager,
// which owns scenarioObject and scenarioLoopSize.
class SceneryLoop {
public:
    explicit SceneryLoop(GameManager& level) : level_(level) {}

    // Before the first frame; does nothing without a chunk or a chunk size.
    void SetUp();
    // Every frame that is not paused.
    void Stream();

    const std::map<int, engine::Ref<engine::GameObject>>& chunks() const { return instancedChunks_; }

    // The chunk index of x: x over the chunk size, truncated toward zero.
    static int ChunkIndex(float x, float loopSize);

private:
    GameManager& level_;
    engine::Ref<engine::GameObject> scenarioLoopPrefab_;
    std::map<int, engine::Ref<engine::GameObject>> instancedChunks_;
};
