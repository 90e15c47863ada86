#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/EditorEvent.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"
#include "game/LevelCalls.h"
#include "game/level/BoostMeter.h"
#include "game/level/LevelCamera.h"
#include "game/level/LevelEndFlow.h"
#include "game/level/SceneryLoop.h"
#include "game/level/StuntScoring.h"
#include "game/replay/LevelReplay.h"

namespace engine {
class Animator;
class FollowCamera;
class GameObject;
class ParticleSystem;
class Text;
}  // namespace engine

namespace OrvandiLib::UI {
class ProgressBar;
}

class Car;
class HUDController;

// The rules of one level run: the intro and drive phases, the level clock, pedals to the car, pause,
// restart and home. It holds the level's authored values and runs its parts in frame order: the stunt
// scoring, the boost meter with the ground pads, the level camera, the scenery loop and the level end flow.
// One per level scene; the car and the props reach it through LevelCalls, the display through Instance.
class GameManager : public engine::Behaviour, public LevelCalls::Level {
public:
    enum class GamePhase { Intro = 0, Drive = 1 };

    // Zero-based indices into the world catalog; written before a level scene loads, kept across scenes.
    static inline int currentLevel = 0;
    static inline int currentWorld = 0;
    // The live level (the newest one wins).
    static inline engine::Ref<GameManager> Instance;

    // "Parameters"
    float flipDurationToLose = 3.0f;
    float boostMaxAmount = 3.0f;
    float boostRefillSpeed = 0.2f;
    float boostSpendSpeed = 1.0f;
    float distanceBetweenScoreAnimator = 20.0f;
    float boxPointDelay = 1.0f;
    // The lose texts and buttons of an older popup: kept with the level's data, nothing reads them.
    std::string gameLoseText;
    std::string gameLoseButtonText;
    engine::EditorEvent gameLoseButtonClick;
    engine::EditorEvent gameLoseSecondaryButtonClick;
    bool capoteTutorial = false;
    float maxUpwardAngle = 80.0f;  // kept, unused
    float scenarioLoopSize = 0.0f;
    float timeToEnd = 100.0f;
    std::vector<float> scores;
    // How far below the level's lowest ground (the bottom of its deepest terrain fill) a falling car is given
    // up for lost: past either end of the course there is nothing left to land on.
    float fallOutDepth = 10.0f;

    // "References"
    engine::Ref<HUDController> hud;
    engine::Ref<Car> car;
    engine::Ref<engine::FollowCamera> virtualCamera;
    engine::AssetReference losePopup;
    engine::AssetReference endgamePopup;
    engine::AssetReference pausePopup;
    engine::Ref<engine::Animator> startAnimator;
    engine::Ref<engine::GameObject> stickmanFlyPS;  // kept, unused
    engine::Ref<engine::ParticleSystem> bubblesParticle;
    // The flipped-car hint; any component with OnEnter and OnExit (the tutorial text).
    engine::Ref<engine::Behaviour> capoteTutorialText;
    engine::Ref<engine::GameObject> scenarioObject;

    // "UI"
    engine::Ref<engine::Text> manobraScoreText;
    engine::Ref<engine::GameObject> controlButtons;  // kept, unused
    engine::Ref<OrvandiLib::UI::ProgressBar> boostBar;
    engine::Ref<engine::Text> airAndWheelieText;
    engine::Ref<engine::GameObject> manobraAnimator;
    std::string losePopupTitle;
    std::string losePopupButton;
    engine::EditorEvent loseOnClick;

    // "Score points"
    float airPoint = 10.0f;
    float minTimeInAir = 1.0f;
    float backflipPoint = 100.0f;
    float frontflipPoint = 100.0f;
    float wheeliePoint = 10.0f;
    float fireRingPoint = 100.0f;
    float boxBreakpoint = 5.0f;
    float tntDetonatePoint = 10.0f;
    float groundBoostScore = 10.0f;

    // "Camera Configs"
    float cameraSizeVelocityOffset = 20.0f;
    float cameraMaxSize = 30.0f;
    float cameraSizeSpeed = 0.5f;
    float timeSlowedCameraSize = 30.0f;  // kept, unused

    // Lifecycle and phases.
    void StartGame();
    float GetSecondsRemaining() const;
    void PauseClick();
    void RestartClick();
    void HomeClick();
    void PlaySFX(const std::string& sfx);
    void AccelerateDown() { accDown = true; }
    void AccelerateUp() { accDown = false; }
    void BreakDown() { breakDown = true; }
    void BreakUp() { breakDown = false; }

    // Stunt scoring.
    void RegisterScore(float score, const std::string& scoreText) { scoring_.RegisterScore(score, scoreText); }
    void PlayManobraAnimation(const std::string& title, const std::string& points) {
        scoring_.PlayManobraAnimation(title, points);
    }
    void OnCarBackflip() override { scoring_.OnCarBackflip(); }
    void OnCarFrontflip() override { scoring_.OnCarFrontflip(); }
    void CarTouchedFloor(float timeInAir) override { scoring_.CarTouchedFloor(timeInAir); }
    void OnFireRing(engine::Component* ring) override { scoring_.OnFireRing(ring); }
    void BreakBox() override { scoring_.BreakBox(); }
    void OnDetonateTnt() override { scoring_.OnDetonateTnt(); }

    // Boost, ground pads and camera.
    void CollectBoost(float value) override { boost_.Collect(value); }
    void BoostDown() {
        if (replay_.Live(Replay::Input::BoostDown)) boost_.Down();
    }
    void BoostUp() {
        if (replay_.Live(Replay::Input::BoostUp)) boost_.Up();
    }
    void EnterGroundBoost(engine::Component* pad) override { boost_.EnterPad(pad); }
    void ExitGroundBoost(engine::Component* pad) override { boost_.ExitPad(pad); }
    void ScreenShake(float amount) override { camera_.ScreenShake(amount); }

    // The level end.
    void Kill(bool explode) override { end_.Kill(explode); }
    void OpenLosePopup() override { end_.OpenLosePopup(); }
    void OpenEndgamePopup(int medal) { end_.OpenEndgamePopup(medal); }
    void SetCarOnFire() override { end_.SetCarOnFire(); }
    void EnableBubbles() override { end_.EnableBubbles(); }
    void LoadDestruction();
    void LoadFootball();
    void LoadDistance();
    engine::Routine LifeBarAnimation() { return end_.LifeBarAnimation(); }
    // The level complete popup's next button: the next level in catalog order, else the main menu.
    void NextLevelClick() { end_.NextLevelClick(); }

    // A property kept with the level's data; nothing in the game reads or writes it.
    bool tutorialFreeze() const { return tutorialFreeze_; }
    void SetTutorialFreeze(bool freeze) { tutorialFreeze_ = freeze; }

    // Read-only views of the run-time state, for the heads-up display, the autopilot and tests.
    GamePhase currentPhase() const { return currentPhase_; }
    bool dead() const { return end_.dead(); }
    bool paused() const { return paused_; }
    bool gameFinished() const { return end_.gameFinished(); }
    bool runLost() const { return end_.runLost(); }
    // Below this height the car has fallen out of the level (minus infinity without terrain).
    float fallOutHeight() const { return end_.fallOutHeight(); }
    float boost() const { return boost_.boost(); }
    float manobraScore() const { return scoring_.manobraScore(); }
    float gameTime() const { return gameTime_; }
    // Seconds of drive so far on the level's clock (held by pauses and tutorial freezes); the replay's poses are
    // sampled on it.
    float drivenTime() const { return gameTime_ - startTime_; }
    float screenShake() const { return camera_.screenShake(); }
    float timeFlipped() const { return scoring_.timeFlipped(); }
    bool groundBoosting() const { return boost_.groundBoosting(); }
    float timeInGroundBoost() const { return boost_.timeInGroundBoost(); }
    int boxBroken() const { return scoring_.boxBroken(); }
    bool accelerateHeld() const { return accDown; }
    bool brakeHeld() const { return breakDown; }
    // The rounded score and the medals it reaches, as last shown.
    float lastScore() const { return scoring_.lastScore(); }
    int medalCount() const { return scoring_.medalCount(); }
    // Live scenery chunks by index (empty without looped scenery).
    const std::map<int, engine::Ref<engine::GameObject>>& instancedChunks() const { return scenery_.chunks(); }
    // False when a required reference or the medal list is missing; the level then never starts.
    bool IsValid() const { return valid_; }
    // The run's recorder, or the replay it plays.
    const LevelReplay& replay() const { return replay_; }
    LevelReplay& replay() { return replay_; }

    // Medal count for a rounded score: the thresholds at or below it.
    static int CountMedals(const std::vector<float>& thresholds, float roundedScore) {
        return StuntScoring::CountMedals(thresholds, roundedScore);
    }
    // The chunk index the car is in: x over the chunk size, truncated toward zero.
    static int ChunkIndex(float x, float loopSize) { return SceneryLoop::ChunkIndex(x, loopSize); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<GameManager>& t);

private:
    friend class StuntScoring;
    friend class BoostMeter;
    friend class LevelCamera;
    friend class SceneryLoop;
    friend class LevelEndFlow;
    friend class LevelReplay;

    bool Validate();
    void DriveStep(float dt);
    void UpdateLevel();
    void PedalInput();
    void OnPauseClosed();
    void Resume();
    void GotoScene(const std::string& scene);
    // A scene change has begun: the end and lose checks stand still.
    bool Leaving() const;
    static void SendEventSafely(const std::string& name);
    float ChassisSpeed() const;
    void TraceCar();

    StuntScoring scoring_{*this};
    BoostMeter boost_{*this};
    LevelCamera camera_{*this};
    SceneryLoop scenery_{*this};
    LevelEndFlow end_{*this};
    LevelReplay replay_{*this};

    bool accDown = false;
    bool breakDown = false;
    GamePhase currentPhase_ = GamePhase::Intro;
    float prePauseTimeScale_ = 1.0f;
    bool paused_ = false;
    float startTime_ = 0.0f;
    float gameTime_ = 0.0f;
    bool tutorialFreeze_ = false;

    float nextCarTrace_ = 0.0f;
    bool valid_ = true;
    bool pauseFallback_ = false;
};

#include "engine/reflect/FieldCodec.h"
BRAMBLIX_ENUM_NAMES(GameManager::GamePhase, "Intro", "Drive");
