/*
 * Records a level's run, or plays a recorded one back in its place. State that must survive a
 * scene change sits in one shared record: PlayNext queues a replay there, the next level's Awake
 * restores the random state and physics accumulator from it, and Start takes it over or begins
 * recording. BeginUpdate and EndUpdate bracket each level update, and the count `updates_` is the
 * clock by which inputs are stamped and later replayed. Finished closes a recording and passes it
 * to Keep, which holds on to the best run per scene.
 */
#include "game/replay/LevelReplay.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/SafeFile.h"
#include "framework/tutorial/TutorialText.h"
#include "game/level/GameManager.h"
#include "game/replay/ContentFingerprint.h"
#include "game/replay/GhostCar.h"
#include "game/vehicle/Car.h"

using engine::Log;
using Input = Replay::Input;

namespace {

const char* const kMarkPrefab = "prefabs/replay/ReplayMark.prefab.json";

struct Shared {
    std::shared_ptr<const Replay> next;       // to play in the next level that wakes
    LevelReplay* live = nullptr;              // the live level's part
    bool liveDone = false;
    std::shared_ptr<const Replay> lastRun;
    std::map<std::string, std::shared_ptr<const Replay>> best;  // by file; kept even when not written
    bool writeFailureLogged = false;
};
Shared& S() {
    static Shared s;
    return s;
}

// Start sorts recorded events into pushes, pedals and the rest, which are the tutorial skips.
bool IsPush(Input i) { return i == Input::BoostDown || i == Input::BoostUp || i == Input::Pause || i == Input::Resume; }
bool IsPedal(Input i) { return i == Input::PedalBack || i == Input::PedalNone || i == Input::PedalAhead; }
// Only the sign survives: -1, 0 and 1 come back unchanged through PedalValue.
Input PedalInputFor(float v) { return v > 0.0f ? Input::PedalAhead : v < 0.0f ? Input::PedalBack : Input::PedalNone; }
float PedalValue(Input i) { return i == Input::PedalAhead ? 1.0f : i == Input::PedalBack ? -1.0f : 0.0f; }

// Converts the body's degrees to radians, so 90 becomes about 1.571. A missing body yields a
// default pose, which lets a wheel keep its place in the list.
Replay::BodyPose PoseOf(const engine::Rigidbody2D* body) {
    if (!body) return {};
    engine::Vector2 p = body->position();
    return {p.x, p.y, body->rotation() * 0.017453292f};
}

}  // namespace

void LevelReplay::PlayNext(std::shared_ptr<const Replay> replay) {
    S().next = std::move(replay);
    // Otherwise PlaybackDone would still answer for the previous replay, since the flag outlives
    // its level.
    S().liveDone = false;
}

// Gives the frame time the replay wants for the coming frame, or returns false and leaves `dt`
// alone when none is due. Once playback has begun, `updates_` counts the frames already begun and
// is therefore the index of the next step.
bool LevelReplay::NextStep(float* dt) {
    LevelReplay* live = S().live;
    if (!live || !live->playback_) {
        // The frame that will be the replay's first is stepped before its level starts.
        if (!S().next || S().next->steps.empty()) return false;
        *dt = S().next->steps.front().dt;
        return true;
    }
    if (live->updates_ >= live->playback_->frameCount()) return false;
    *dt = live->playback_->StepAt(live->updates_);
    return true;
}

bool LevelReplay::Playing() { return S().live && S().live->playback_; }

bool LevelReplay::PlaybackDone() { return S().liveDone; }

std::shared_ptr<const Replay> LevelReplay::lastRun() { return S().lastRun; }

void LevelReplay::WatchLastRun() {
    if (!S().lastRun) return;
    // Queued before the scene is loaded, so that the new level's Awake finds it.
    PlayNext(S().lastRun);
    engine::SceneManager::LoadScene(S().lastRun->scene);
}

std::string LevelReplay::BestPath(const std::string& scene) {
    return engine::Application::persistentDataPath() + "/replays/" + scene + ".replay";
}

// An empty string means the replay may be used.
std::string LevelReplay::Refusal(const Replay& replay) {
    if (!engine::SceneManager::SceneExists(replay.scene)) return "its level \"" + replay.scene + "\" is not in this game";
    if (ContentFingerprint::Of(engine::Application::contentPath(), replay.scene) != replay.fingerprint) {
        return "it was recorded on other content (the level's files have changed since), so it would not play the same";
    }
    return {};
}

std::shared_ptr<const Replay> LevelReplay::LoadBest(const std::string& scene) {
    const std::string path = BestPath(scene);
    if (auto it = S().best.find(path); it != S().best.end()) return it->second;
    engine::ReadFailure why{};
    std::optional<std::string> bytes = engine::ReadWholeFile(path, &why);
    std::shared_ptr<const Replay> found;
    if (bytes) {
        auto replay = std::make_shared<Replay>();
        std::string error;
        if (!Replay::Decode(*bytes, replay.get(), &error)) {
            Log::Warning("The best run of " + scene + " (" + path + ") cannot be read: " + error +
                         "; the next completed run replaces it");
        } else if (std::string refusal = Refusal(*replay); !refusal.empty() || replay->scene != scene) {
            Log::Info("The best run of " + scene + " is not used: " +
                      (refusal.empty() ? std::string("it is of another level") : refusal) +
                      "; the next completed run replaces it");
        } else {
            found = std::move(replay);
        }
    }
    // A null result is stored too, so a missing or refused file is looked at once and its message
    // is not repeated at every level start.
    S().best[path] = found;
    return found;
}

void LevelReplay::ResetForTests() {
    S() = Shared{};
    ContentFingerprint::ClearCache();
}

// A tie keeps the older run: with a best of 500, another 500 is dropped and 501 replaces it.
void LevelReplay::Keep(std::shared_ptr<const Replay> run) {
    std::shared_ptr<const Replay> best = LoadBest(run->scene);
    if (best && run->score <= best->score) return;
    const std::string path = BestPath(run->scene);
    // Stored before the file is written, so the run still counts as the best for this session if
    // writing fails.
    S().best[path] = run;
    std::error_code ec;
    // The error code is not examined here, because a folder that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string error;
    if (!engine::WriteFileAtomically(path, run->Encode(), &error)) {
        if (!S().writeFailureLogged) {
            Log::Warning("Best runs cannot be written to " + path + " (" + error + "); they are kept until the game closes");
            S().writeFailureLogged = true;
        }
        return;
    }
    engine::Trace::Write("replay_kept", {{"scene", run->scene}, {"score", run->score}});
}

void LevelReplay::Awake() {
    // Taken before anything of the level's first frame runs; a replay to be played puts its own back here.
    awakeRandom_ = engine::Random::GetState();
    awakeAccumulator_ = engine::Runtime::Get().fixedAccumulator();
    // Only looked at, not taken: a level that hands over to another scene at once must leave the
    // replay queued for that one, whose Awake then restores the state again.
    if (const Replay* next = S().next.get()) {
        engine::Random::SetState(next->randomState);
        engine::Runtime::Get().SetFixedAccumulator(next->fixedAccumulator);
    }
}

void LevelReplay::Start() {
    // A level that has asked for another scene at once (a level started directly goes through start-up first)
    // never runs: it neither records nor takes the replay meant for the level that will.
    if (engine::SceneManager::sceneChangePending()) return;
    engine::Scene* scene = level_.gameObject()->scene();
    scene_ = scene ? scene->name() : engine::SceneManager::activeSceneName();
    S().live = this;
    S().liveDone = false;
    // Taken out of the queue whether or not the scene matches, so a replay of another level does
    // not linger.
    std::shared_ptr<const Replay> next = std::move(S().next);
    S().next.reset();
    if (next && next->scene == scene_) {
        playback_ = next;
        // Each group has its own cursor because the three are consumed at different moments. The
        // cursors only move forward, so events must be stored in the order they happened.
        for (const Replay::Event& e : next->events) {
            if (IsPedal(e.input)) pedals_.push_back(e);
            else if (IsPush(e.input)) pushes_.push_back(e);
            else skips_.push_back(e);
        }
        engine::Trace::Write("replay", {{"scene", scene_}, {"frames", next->frameCount()}, {"score", next->score}});
        ShowMark();
    } else {
        if (next) Log::Warning("The replay is of " + next->scene + ", not " + scene_ + "; this level is played");
        recording_ = true;
        record_.scene = scene_;
        record_.world = GameManager::currentWorld;
        record_.level = GameManager::currentLevel;
        record_.fingerprint = ContentFingerprint::Of(engine::Application::contentPath(), scene_);
        record_.randomState = awakeRandom_;
        record_.fixedAccumulator = awakeAccumulator_;
        // The best run kept for this content drives beside the player; it only draws, so recording is untouched.
        if (std::shared_ptr<const Replay> best = LoadBest(scene_)) {
            // The ghost shares ownership of the run, so it keeps its poses even when Keep replaces
            // the best.
            ghost_ = GhostCar::Create(level_, std::move(best));
        }
    }
    // A tap that ends a tutorial freeze is an input like the pedals.
    OrvandiLib::Tutorial::TutorialText::skipHook = [](bool tapped) {
        // The hook captures nothing and looks up the live level at each call, so it stays valid
        // after the level that set it is gone; with no live level the tap passes through
        // unchanged.
        LevelReplay* live = S().live;
        if (!live) return tapped;
        // Tells the two sides of an update apart. A tap just before the fourth update gets stamp 3
        // and false; one after it in the same frame gets stamp 4 and true.
        const bool after = engine::Time::frameCount() == live->lastUpdateFrame_;
        if (live->playback_) {
            auto& q = live->skips_;
            while (live->skipAt_ < q.size() && q[live->skipAt_].stamp < live->updates_) ++live->skipAt_;
            // Count and side must both match, and the player's own tap is ignored during playback.
            if (live->skipAt_ < q.size() && q[live->skipAt_].stamp == live->updates_ && q[live->skipAt_].afterUpdate == after) {
                ++live->skipAt_;
                return true;
            }
            return false;
        }
        if (tapped && live->recording_) live->record_.events.push_back({live->updates_, Input::TutorialSkip, after});
        return tapped;
    };
}

void LevelReplay::ShowMark() {
    auto prefab = engine::AssetDatabase::Load<engine::Prefab>(kMarkPrefab);
    if (!prefab || !prefab->root()) {
        Log::Warning(std::string("LevelReplay: ") + kMarkPrefab + " cannot be loaded; the replay shows no mark");
        return;
    }
    mark_ = engine::Instantiate(prefab->root());
}

// Applies the button events due on this side of the update. With `updates_` at 3, an event stamped
// 3 waits for its own side, one stamped 4 waits for a later call, and one stamped 2 is applied at
// once.
void LevelReplay::ApplyPushes(bool afterUpdate) {
    while (pushAt_ < pushes_.size()) {
        const Replay::Event& e = pushes_[pushAt_];
        if (e.stamp > updates_ || (e.stamp == updates_ && e.afterUpdate != afterUpdate)) break;
        ++pushAt_;
        // Live lets a button through during playback only while this is set, which separates the
        // replay's calls from the player's.
        applying_ = true;
        switch (e.input) {
            case Input::BoostDown: level_.BoostDown(); break;
            case Input::BoostUp: level_.BoostUp(); break;
            case Input::Pause: level_.PauseClick(); break;
            case Input::Resume: level_.Resume(); break;
            default: break;
        }
        applying_ = false;
    }
}

void LevelReplay::BeginUpdate() {
    if (playback_) {
        ApplyPushes(false);
    } else if (recording_) {
        // Unscaled frame time, the value NextStep hands back during playback.
        record_.AddStep(engine::Time::unscaledDeltaTime());
    }
    // Must follow ApplyPushes(false): events before an update were stamped with the count as it
    // stood before this increment.
    ++updates_;
    lastUpdateFrame_ = engine::Time::frameCount();
}

void LevelReplay::EndUpdate() {
    if (playback_) {
        ApplyPushes(true);
        // Checked after the last frame's events have been applied; `liveDone` keeps the end from
        // being traced twice.
        if (updates_ >= playback_->frameCount() && !S().liveDone && S().live == this) {
            S().liveDone = true;
            engine::Trace::Write("replay_end", {{"score", static_cast<int>(std::trunc(level_.manobraScore()))},
                                                {"medals", level_.medalCount()}});
        }
        return;
    }
    if (recording_ && level_.currentPhase() == GameManager::GamePhase::Drive) SamplePose();
}

// Pose number i belongs to i intervals of drive, the first to the very start. GhostCar::PoseAt
// divides by the same interval to find it again, so no slot may be skipped.
void LevelReplay::SamplePose() {
    Car* car = level_.car.get();
    if (!car || !car->chassi) return;
    const float driven = level_.gameTime() - level_.startTime_;
    // One pose per interval of drive; a long frame repeats the pose it ends on.
    while (static_cast<float>(record_.poses.size()) * Replay::kPoseInterval <= driven) {
        Replay::Pose pose;
        pose.chassis = PoseOf(car->chassi.get());
        for (const auto& joint : car->wheels) {
            if (pose.wheels.size() >= static_cast<size_t>(Replay::kMaxWheels)) break;
            engine::Rigidbody2D* body = joint ? joint->connectedBody() : nullptr;
            // Picks the joint's own body when the other end is missing or is the chassis.
            // GhostCar::Create chooses wheels by the same rule and in the same order; change both
            // together or poses land on the wrong sprites.
            if (joint && (!body || body == car->chassi.get())) body = joint->attachedRigidbody();
            pose.wheels.push_back(PoseOf(body));
        }
        record_.poses.push_back(std::move(pose));
    }
}

// During playback the live value is ignored: all events up to the current count are consumed, the
// last one wins, and its value holds until the next. While recording, an event is stored when the
// value differs from the last one stored.
float LevelReplay::Pedal(float live) {
    if (playback_) {
        while (pedalAt_ < pedals_.size() && pedals_[pedalAt_].stamp <= updates_) pedal_ = PedalValue(pedals_[pedalAt_++].input);
        return pedal_;
    }
    if (recording_ && live != lastPedal_) {
        record_.events.push_back({updates_, PedalInputFor(live), false});
        lastPedal_ = PedalValue(PedalInputFor(live));
    }
    return live;
}

// Decides whether a button call may take effect. Outside playback it is let through and, if a
// recording is running, noted.
bool LevelReplay::Live(Input input) {
    if (playback_) return applying_;
    Push(input);
    return true;
}

void LevelReplay::Push(Input input) {
    if (!recording_) return;
    record_.events.push_back({updates_, input, engine::Time::frameCount() == lastUpdateFrame_});
}

void LevelReplay::Finished(int score, int medals) {
    // Only the first finish of a recording counts, and a replay never produces a new run.
    if (playback_ || !recording_) return;
    recording_ = false;
    record_.score = score;
    record_.medals = medals;
    if (level_.car && level_.car->chassi) {
        engine::Vector2 p = level_.car->chassi->position();
        record_.finalX = p.x;
        record_.finalY = p.y;
    }
    auto run = std::make_shared<const Replay>(record_);
    // Set before Keep, so a run that does not beat the best can still be watched.
    S().lastRun = run;
    engine::Trace::Write("replay_recorded", {{"scene", run->scene}, {"frames", run->frameCount()}, {"score", score},
                                             {"bytes", run->Encode().size()}});
    Keep(run);
}

GhostCar* LevelReplay::ghost() const { return ghost_.get(); }

void LevelReplay::OnDestroy() {
    // A newer level may already have put itself here, and its pointer must not be cleared. For
    // this level it has to go, because NextStep and the skip hook follow it.
    if (S().live == this) S().live = nullptr;
    if (mark_) engine::Destroy(mark_.get());
    // Destroys the ghost's root object, and the copied sprites parented to it go with it.
    if (ghost_) engine::Destroy(ghost_->gameObject());
}
