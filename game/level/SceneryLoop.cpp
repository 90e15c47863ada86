#include "game/level/SceneryLoop.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "game/level/GameManager.h"
#include "game/vehicle/Car.h"

int SceneryLoop::ChunkIndex(float x, float loopSize) { return static_cast<int>(std::trunc(x / loopSize)); }

void SceneryLoop::SetUp() {
    engine::GameObject* authored = level_.scenarioObject.get();
    if (!authored || !(level_.scenarioLoopSize > 0.0f)) return;
    instancedChunks_.clear();
    // Switched off before copying, so that the hidden template never wakes.
    authored->SetActive(false);
    scenarioLoopPrefab_ = engine::Instantiate(authored);
    if (scenarioLoopPrefab_) scenarioLoopPrefab_->SetName(authored->name() + " (template)");
    engine::Destroy(authored);
}

void SceneryLoop::Stream() {
    Car* car = level_.car.get();
    if (!scenarioLoopPrefab_ || !car) return;
    const float size = level_.scenarioLoopSize;
    int c = ChunkIndex(car->transform()->position().x, size);
    for (int k = c - 1; k <= c + 1; ++k) {
        if (instancedChunks_.count(k)) continue;
        engine::GameObject* chunk =
            engine::Instantiate(scenarioLoopPrefab_.get(), {size * k, 0.0f, 0.0f}, engine::Quaternion{}, nullptr);
        if (!chunk) continue;
        chunk->SetName("Chunk " + std::to_string(k));
        chunk->SetActive(true);
        instancedChunks_[k] = chunk;
    }
    std::vector<int> far;
    for (auto& [k, chunk] : instancedChunks_) {
        if (k < c - 1 || k > c + 1) far.push_back(k);
    }
    for (int k : far) {
        if (auto& chunk = instancedChunks_[k]) engine::Destroy(chunk.get());
        instancedChunks_.erase(k);
    }
}
