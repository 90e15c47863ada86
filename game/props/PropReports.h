#pragma once
// The calls the props make into the running level. They go to GameManager::Instance and do nothing while
// no level runs (a prop test scene, a prefab preview).
#include <functional>
#include <string_view>

namespace engine {
class Component;
}

class FireRing;
class GroundBoost;

namespace PropReports {

// Hears every call below with the prop that made it and its argument (0 when it has none), whether or not a
// level runs; tests and tools watch what the props tell the level through it.
inline std::function<void(std::string_view call, const engine::Component* prop, float value)> observer;

void CollectBoost(const engine::Component* prop, float value);
void BreakBox(const engine::Component* prop);
void SetCarOnFire(const engine::Component* prop);
void EnableBubbles(const engine::Component* prop);
void OnDetonateTnt(const engine::Component* prop);
void OnFireRing(FireRing* ring);
void EnterGroundBoost(GroundBoost* pad);
void ExitGroundBoost(GroundBoost* pad);

}  // namespace PropReports
