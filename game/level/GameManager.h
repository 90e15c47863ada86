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
class FireRing;
class PopupWindow;
class GroundBoost;
class HUDController;

// The rules of one level run: the intro and drive phases, the level clock, pedals to the car, pause,
// restart and home; stunt points with their floating titles, the medal count and the driver-out timer that
// costs lives; the boost meter, ground boost pads, camera zoom by speed, screen shake and the looped scenery.
// One per level scene; everything else in the level reaches it through Instance.
class GameManager : public engine::Behaviour {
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
    std::string gameLoseText;
    std::string gameLoseButtonText;
    engine::EditorEvent gameLoseButtonClick;
    engine::EditorEvent gameLoseSecondaryButtonClick;
    bool capoteTutorial = false;
    float maxUpwardAngle = 80.0f;
    float scenarioLoopSize = 0.0f;
    float timeToEnd = 100.0f;
    std::vector<float> scores;

    // "References"
    engine::Ref<HUDController> hud;
    engine::Ref<Car> car;
    engine::Ref<engine::FollowCamera> virtualCamera;
    engine::AssetReference losePopup;
    engine::AssetReference endgamePopup;
    engine::AssetReference pausePopup;
    engine::Ref<engine::Animator> startAnimator;
    engine::Ref<engine::GameObject> stickmanFlyPS;
    engine::Ref<engine::ParticleSystem> bubblesParticle;
    // The flipped-car hint; any component with OnEnter and OnExit (the tutorial text).
    engine::Ref<engine::Behaviour> capoteTutorialText;
    engine::Ref<engine::GameObject> scenarioObject;

    // "UI"
    engine::Ref<engine::Text> manobraScoreText;
    engine::Ref<engine::GameObject> controlButtons;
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
    float timeSlowedCameraSize = 30.0f;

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
    void RegisterScore(float score, const std::string& scoreText);
    void PlayManobraAnimation(const std::string& title, const std::string& points);
    void OnCarBackflip();
    void OnCarFrontflip();
    void CarTouchedFloor(float timeInAir);
    void OnFireRing(FireRing* ring);
    void BreakBox();
    void OnDetonateTnt();

    // Boost, ground pads and camera.
    void CollectBoost(float value);
    void BoostDown();
    void BoostUp();
    void EnterGroundBoost(GroundBoost* pad);
    void ExitGroundBoost(GroundBoost* pad);
    void ScreenShake(float amount);

    // The level end, completed by the end flow.
    void Kill(bool explode);
    void OpenLosePopup();
    void OpenEndgamePopup(int medal);
    void SetCarOnFire();
    void EnableBubbles();
    void LoadDestruction();
    void LoadFootball();
    void LoadDistance();
    engine::Routine LifeBarAnimation();
    // The level complete popup's next button: the next level in catalog order, else the main menu.
    void NextLevelClick();

    bool tutorialFreeze() const { return tutorialFreeze_; }
    void SetTutorialFreeze(bool freeze) { tutorialFreeze_ = freeze; }

    // Read-only views of the run-time state, for the heads-up display, the autopilot and tests.
    GamePhase currentPhase() const { return currentPhase_; }
    bool dead() const { return dead_; }
    bool paused() const { return paused_; }
    bool gameFinished() const { return gameFinished_; }
    bool runLost() const { return runLost_; }
    float boost() const { return boost_; }
    float manobraScore() const { return manobraScore_; }
    float gameTime() const { return gameTime_; }
    float screenShake() const { return screenShake_; }
    float timeFlipped() const { return timeFlipped_; }
    bool groundBoosting() const { return groundBoosting_; }
    float timeInGroundBoost() const { return timeInGroundBoost_; }
    int boxBroken() const { return boxBroken_; }
    bool accelerateHeld() const { return accDown; }
    bool brakeHeld() const { return breakDown; }
    // The rounded score and the medals it reaches, as last shown.
    float lastScore() const { return lastScore_; }
    int medalCount() const { return medalCount_; }
    // Live scenery chunks by index (empty without looped scenery).
    const std::map<int, engine::Ref<engine::GameObject>>& instancedChunks() const { return instancedChunks_; }
    // False when a required reference or the medal list is missing; the level then never starts.
    bool IsValid() const { return valid_; }

    // Medal count for a rounded score: the thresholds at or below it.
    static int CountMedals(const std::vector<float>& thresholds, float roundedScore);
    // The chunk index the car is in: x over the chunk size, truncated toward zero.
    static int ChunkIndex(float x, float loopSize);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<GameManager>& t);

private:
    bool Validate();
    void DriveStep(float dt);
    void GroundBoostPush(float dt);
    void CrateCombo(float dt);
    void AirAndWheelie(float dt);
    void BoostMeter(float dt);
    void DriverOut(float dt);
    void PedalInput();
    void CameraZoom();
    void ShakeDecay();
    void ScoreDisplay();
    void SetUpScenery();
    void StreamChunks();
    void OnPauseClosed();
    void Resume();
    // A scene change has begun: the end and lose checks stand still.
    bool Leaving() const;
    void GotoScene(const std::string& scene);
    void SendEventSafely(const std::string& name);
    engine::Routine LoseAfterDelay();
    float ChassisSpeed() const;
    void TraceCar();
    void SetAirTextActive(bool active);

    bool accDown = false;
    bool breakDown = false;
    float timeFlipped_ = 0.0f;
    std::vector<engine::Ref<engine::Object>> fireRings_;
    std::vector<engine::Ref<engine::Object>> groundBoosts_;
    GamePhase currentPhase_ = GamePhase::Intro;
    bool dead_ = false;
    float boost_ = 0.0f;
    float manobraScore_ = 0.0f;
    float lastScore_ = -1.0f;
    bool wheelie_ = false;
    float wheelieTime_ = 0.0f;
    float screenShake_ = 0.0f;
    float timeSinceLastBreak_ = 0.0f;
    int boxBroken_ = 0;
    float timeInGroundBoost_ = 0.0f;
    float prePauseTimeScale_ = 1.0f;
    bool paused_ = false;
    bool capoteTutorialShown_ = false;
    float startTime_ = 0.0f;
    bool gameFinished_ = false;
    float gameTime_ = 0.0f;
    bool tutorialFreeze_ = false;
    bool groundBoosting_ = false;
    engine::Ref<engine::GameObject> scenarioLoopPrefab_;
    std::map<int, engine::Ref<engine::GameObject>> instancedChunks_;

    // The run is lost (burning, killed, or the lose popup asked for); it can no longer be finished.
    bool runLost_ = false;
    bool losePopupAsked_ = false;
    float preEndgameTimeScale_ = 1.0f;
    engine::Ref<PopupWindow> endgameWindow_;

    int medalCount_ = 0;
    float nextCarTrace_ = 0.0f;
    bool valid_ = true;
    bool pauseFallback_ = false;
    bool tutorialReported_ = false;
};

#include "engine/reflect/FieldCodec.h"
BRAMBLIX_ENUM_NAMES(GameManager::GamePhase, "Intro", "Drive");
