/*
 * Keeps scenery around the car by copying one hidden template. SetUp must run first, as it makes
 * the template; Stream then adds the missing chunks near the car and removes those out of range,
 * with instancedChunks_ holding what stands where.
 */
#include "game/level/SceneryLoop.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "game/level/GameManager.h"
#include "game/vehicle/Car.h"

// With a size of 40, x = 95 gives 2, while 30 and -30 both give 0.
int SceneryLoop::ChunkIndex(float x, float loopSize) {
    // A car flung to 3e11 (or a NaN pose) must not overflow the conversion: such a chunk is far from any other.
    const double chunk = std::trunc(static_cast<double>(x) / static_cast<double>(loopSize));
    // Fits an int with room to spare for the c - 1 and c + 1 in Stream.
    constexpr double kFar = 1e9;
    if (std::isnan(chunk)) return 0;
    return static_cast<int>(std::clamp(chunk, -kFar, kFar));
}

void SceneryLoop::SetUp() {
    engine::GameObject* authored = level_.scenarioObject.get();
    // Written as a negated comparison so that a NaN size is refused too.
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
        // Nothing is recorded for a failed copy, so the next call tries again.
        if (!chunk) continue;
        chunk->SetName("Chunk " + std::to_string(k));
        // Copies of the switched-off template start switched off as well.
        chunk->SetActive(true);
        instancedChunks_[k] = chunk;
    }
    // Collected first, because erasing from the map inside the loop above would invalidate its
    // iterator.
    std::vector<int> far;
    for (auto& [k, chunk] : instancedChunks_) {
        if (k < c - 1 || k > c + 1) far.push_back(k);
    }
    for (int k : far) {
        if (auto& chunk = instancedChunks_[k]) engine::Destroy(chunk.get());
        instancedChunks_.erase(k);
    }
}
