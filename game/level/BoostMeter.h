#pragma once
#include <vector>

#include "engine/object/Ref.h"

namespace engine {
class Component;
class Object;
}  // namespace engine

class GameManager;

// The level's boost: the meter the boost button spends and that refills while not boosting, the collected
// boosts that top it up, and the ground pads that push the car while it drives over them and score the
// push when it ends. Part of GameManager, which owns the authored values it reads.
class BoostMeter {
public:
    explicit BoostMeter(GameManager& level) : level_(level) {}

    void Collect(float value);
    void Down();
    void Up();
    void EnterPad(engine::Component* pad);
    void ExitPad(engine::Component* pad);

    // Pieces of the drive step: the pad push comes first, the meter later.
    void PadPush(float dt);
    void MeterStep(float dt);

    float boost() const { return boost_; }
    bool groundBoosting() const { return groundBoosting_; }
    float timeInGroundBoost() const { return timeInGroundBoost_; }

private:
    GameManager& level_;
    // The pads the car touches, in the order it entered them.
    std::vector<engine::Ref<engine::Object>> groundBoosts_;
    float boost_ = 0.0f;
    float timeInGroundBoost_ = 0.0f;
    bool groundBoosting_ = false;
};
