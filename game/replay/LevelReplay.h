#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Ref.h"
#include "game/replay/Replay.h"

namespace engine {
class GameObject;
}
class GameManager;
class GhostCar;

// The level's recorder and player. Recording: every level update's frame step, the pedal as the level read
// it (keys, on-screen pedals, controller and autopilot all end there), boost, pause and resume, and taps that
// end a tutorial freeze, each stamped with the level update it belongs to; the car's pose every tenth of a
// second of drive; the result when the level complete popup opens. Playing: the same level run driven from a
// replay, live inputs ignored. A part of GameManager (a friend), like the level's other parts.
class LevelReplay {
public:
    explicit LevelReplay(GameManager& level) : level_(level) {}

    // The next level that wakes plays this replay instead of being recorded.
    static void PlayNext(std::shared_ptr<const Replay> replay);
    // While a replay is being played, the frame step its next level update needs; false otherwise.
    static bool NextStep(float* dt);
    // The live level plays a replay.
    static bool Playing();
    // The live level played its replay to the end (the runner stops a headless --replay there).
    static bool PlaybackDone();
    // The last completed run of this process (what the level complete popup offers to watch).
    static std::shared_ptr<const Replay> lastRun();
    // Watch the last completed run: the level is loaded again and plays it.
    static void WatchLastRun();

    // The file a scene's best run is kept in: <data>/replays/<scene>.replay.
    static std::string BestPath(const std::string& scene);
    // The kept best run of a scene for the current content (memory first, then the file); null when none or
    // when the kept one cannot be used (reported once).
    static std::shared_ptr<const Replay> LoadBest(const std::string& scene);
    // Why a replay cannot be played on this content; empty when it can.
    static std::string Refusal(const Replay& replay);
    // Drops the runs kept in memory (tests).
    static void ResetForTests();

    // Awake takes the generator state and the fixed-step remainder the level's first frame starts from (or puts
    // a pending replay's back); Start decides whether this level records or plays.
    void Awake();
    void Start();
    void BeginUpdate();
    void EndUpdate();
    void OnDestroy();
    // The pedal for this update: live recorded as it is, or the recorded one while playing.
    float Pedal(float live);
    // A live push (boost, pause, resume): recorded, and true when it is to act. While playing, only the
    // replay's own pushes act.
    bool Live(Replay::Input input);
    // The level complete popup opens with this result.
    void Finished(int score, int medals);
    bool playing() const { return static_cast<bool>(playback_); }
    bool recording() const { return recording_; }
    const Replay& recorded() const { return record_; }
    // The best run's ghost beside a live (recorded) run; null when the level has no best run or plays a replay.
    GhostCar* ghost() const;

private:
    void Push(Replay::Input input);
    void ApplyPushes(bool afterUpdate);
    void SamplePose();
    void Keep(std::shared_ptr<const Replay> run);
    void ShowMark();

    GameManager& level_;
    std::string scene_;
    bool recording_ = false;
    Replay record_;
    float lastPedal_ = 0.0f;

    std::shared_ptr<const Replay> playback_;
    std::vector<Replay::Event> pedals_, pushes_, skips_;
    size_t pedalAt_ = 0, pushAt_ = 0, skipAt_ = 0;
    float pedal_ = 0.0f;
    bool applying_ = false;

    std::array<uint32_t, 4> awakeRandom_{};
    double awakeAccumulator_ = 0.0;
    uint32_t updates_ = 0;
    int lastUpdateFrame_ = -1;
    engine::Ref<engine::GameObject> mark_;
    engine::Ref<GhostCar> ghost_;
};
