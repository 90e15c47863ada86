#pragma once
// The calls the car, its parts and the props make into the running level. The level implements Level and
// attaches itself while it runs; with no level attached (a car or prop test scene, a prefab preview) every
// call is only heard by the observer. Nothing here knows the level's own types, so the car and the props
// stand on this header alone.
#include <functional>
#include <string_view>

namespace engine {
class Component;
}

namespace LevelCalls {

class Level {
public:
    virtual ~Level() = default;

    // From the car and its wheels.
    virtual void OnCarBackflip() = 0;
    virtual void OnCarFrontflip() = 0;
    virtual void CarTouchedFloor(float timeInAir) = 0;
    virtual void OpenLosePopup() = 0;
    virtual void ScreenShake(float amount) = 0;
    virtual void Kill(bool explode) = 0;

    // From the props; a ring or pad is known to the level by its component.
    virtual void CollectBoost(float value) = 0;
    virtual void BreakBox() = 0;
    virtual void SetCarOnFire() = 0;
    virtual void EnableBubbles() = 0;
    virtual void OnDetonateTnt() = 0;
    virtual void OnFireRing(engine::Component* ring) = 0;
    virtual void EnterGroundBoost(engine::Component* pad) = 0;
    virtual void ExitGroundBoost(engine::Component* pad) = 0;
};

// The newest level attached is the one called, until it is destroyed; level must implement Level.
void Attach(engine::Component* level);

// Hears every call below with the prop that made it (null for the car's calls) and its argument (0 when it
// has none), whether or not a level runs; tests and tools watch what the level is told through it.
inline std::function<void(std::string_view call, const engine::Component* from, float value)> observer;

void OnCarBackflip();
void OnCarFrontflip();
void CarTouchedFloor(float timeInAir);
void OpenLosePopup();
void ScreenShake(float amount);
void Kill(bool explode);

// The props' calls are also written to the trace, with the object path of the prop.
void CollectBoost(const engine::Component* prop, float value);
void BreakBox(const engine::Component* prop);
void SetCarOnFire(const engine::Component* prop);
void EnableBubbles(const engine::Component* prop);
void OnDetonateTnt(const engine::Component* prop);
void OnFireRing(engine::Component* ring);
void EnterGroundBoost(engine::Component* pad);
void ExitGroundBoost(engine::Component* pad);

}  // namespace LevelCalls
