#pragma once
#include <memory>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "game/replay/Replay.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine
class GameManager;

// The level's best run driven again beside the player as a see-through car: the chassis and wheel sprites of the
// player's car, behind it, placed from the run's recorded poses by the level's clock of drive (the one the poses
// were sampled on, so pauses and tutorial freezes hold it too). Pictures only: no bodies, colliders or sounds, so
// it touches nothing and the run goes exactly as without it. Gone once the recorded poses run out; hidden while
// the ghosts setting is off.
class GhostCar : public engine::Behaviour {
public:
    static constexpr float kOpacity = 0.4f;
    // Below the player's car (chassis 0, driver down to -3, wheels -4, nitro flame -6), above the fire ring's
    // back half (-10) and the ground.
    static constexpr int kChassisOrder = -7;
    static constexpr int kWheelOrder = -8;

    // The run's pose `driven` seconds into its drive: the samples on each side mixed (angles the short way
    // round; a wheel's turn the way its roll along the ground says), a sample itself at its time. False before
    // the first or after the last sample.
    static bool PoseAt(const Replay& run, float driven, float wheelRadius, Replay::Pose* out);

    // A ghost of `run` beside `level`'s car, in the active scene; null when the car cannot be copied.
    static GhostCar* Create(GameManager& level, std::shared_ptr<const Replay> run);

    // Shown this frame (the setting on, the drive within the recorded poses).
    bool shown() const { return shown_; }
    const Replay& run() const { return *run_; }
    engine::GameObject* chassis() const;
    const std::vector<engine::Ref<engine::SpriteRenderer>>& renderers() const { return renderers_; }

    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<GhostCar>& t);

private:
    void Show(bool shown);

    engine::Ref<GameManager> level_;
    std::shared_ptr<const Replay> run_;
    // The chassis first, then the wheels in the order of the recorded poses.
    std::vector<engine::Ref<engine::SpriteRenderer>> renderers_;
    float wheelRadius_ = 0.35f;
    bool shown_ = true;
    Replay::Pose pose_;
};
