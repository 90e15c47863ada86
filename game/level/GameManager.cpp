#include "game/level/GameManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/animation/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/GameController.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/FollowCamera.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "framework/analytics/AnalyticsManager.h"
#include "framework/audio/SoundManager.h"
#include "framework/ui/ProgressBar.h"
#include "game/config/BramblixOSTController.h"
#include "framework/levels/WorldCollection.h"
#include "framework/saving/SaveGameManager.h"
#include "game/config/BramblixSave.h"
#include "game/config/BramblixSettings.h"
#include "game/level/AutoDriver.h"
#include "game/level/EndgamePopup.h"
#include "game/level/HUDController.h"
#include "game/level/LevelFormat.h"
#include "game/menus/MessagePopup.h"
#include "game/vehicle/Car.h"

#if __has_include("framework/popup/PopupManager.h")
#include "framework/popup/PopupManager.h"
#define BRAMBLIX_HAS_POPUPS 1
#else
#define BRAMBLIX_HAS_POPUPS 0
#endif
#if __has_include("framework/transition/Transition.h")
#include "framework/transition/Transition.h"
#define BRAMBLIX_HAS_TRANSITIONS 1
#else
#define BRAMBLIX_HAS_TRANSITIONS 0
#endif
#if __has_include("game/props/GroundBoost.h")
#include "game/props/GroundBoost.h"
#define BRAMBLIX_HAS_GROUND_BOOST 1
#else
#define BRAMBLIX_HAS_GROUND_BOOST 0
#endif
#if __has_include("game/props/FireRing.h")
#include "game/props/FireRing.h"
#define BRAMBLIX_HAS_FIRE_RING 1
#else
#define BRAMBLIX_HAS_FIRE_RING 0
#endif

using engine::Log;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kWheelieThreshold = 1.0f;
constexpr float kCameraMinSize = 12.0f;
constexpr float kCrateShake = 20.0f;

void Sfx(const std::string& name) { OrvandiLib::Audio::SoundManager::PlaySFX(name); }

}  // namespace

// Statics and set-up ----------------------------------------------------------------------------------

int GameManager::CountMedals(const std::vector<float>& thresholds, float roundedScore) {
    int count = 0;
    for (float s : thresholds) count += s <= roundedScore ? 1 : 0;
    return count;
}

int GameManager::ChunkIndex(float x, float loopSize) {
    // A car flung to 3e11 (or a NaN pose) must not overflow the conversion: such a chunk is far from any other.
    const double chunk = std::trunc(static_cast<double>(x) / static_cast<double>(loopSize));
    constexpr double kFar = 1e9;
    if (std::isnan(chunk)) return 0;
    return static_cast<int>(std::clamp(chunk, -kFar, kFar));
}

bool GameManager::Validate() {
    const std::string where = "GameManager on " + gameObject()->path() + ": ";
    bool ok = true;
    auto required = [&](bool present, const char* field) {
        if (present) return;
        Log::Error(where + field + " is not set; the level does not start");
        ok = false;
    };
    required(static_cast<bool>(car), "car");
    required(static_cast<bool>(hud), "hud");
    required(static_cast<bool>(virtualCamera), "virtualCamera");
    if (scores.empty()) {
        Log::Error(where + "scores is empty (a level needs at least one medal threshold); the level does not start");
        ok = false;
    }
    auto optional = [&](bool present, const char* field, const char* consequence) {
        if (!present) Log::Warning(where + field + " is not set; " + consequence);
    };
    optional(static_cast<bool>(manobraScoreText), "manobraScoreText", "the running score is not shown");
    optional(static_cast<bool>(boostBar), "boostBar", "the boost meter is not shown");
    optional(static_cast<bool>(airAndWheelieText), "airAndWheelieText", "air and wheelie times are not shown");
    optional(static_cast<bool>(manobraAnimator), "manobraAnimator", "stunts show no title");
    optional(static_cast<bool>(startAnimator), "startAnimator", "no intro plays and nothing starts the drive");
    if (scenarioObject && !(scenarioLoopSize > 0.0f)) {
        Log::Error(where + "scenarioLoopSize must be greater than 0 to loop scenarioObject; the scenery is not looped");
    }
    if (hud && !scores.empty() && hud->medals.size() < scores.size() + 1) {
        Log::Error("HUDController on " + hud->gameObject()->path() + ": medals has " +
                   std::to_string(hud->medals.size()) + " sprites, the level's " + std::to_string(scores.size()) +
                   " thresholds need " + std::to_string(scores.size() + 1) + " (the first is the no-medal one)");
    }
    return ok;
}

void GameManager::Awake() {
    Instance = this;
    fireRings_.clear();
    valid_ = Validate();
    if (valid_ && engine::Application::autoplay() && !GetComponent<AutoDriver>()) {
        gameObject()->AddComponent<AutoDriver>();
    }
}

void GameManager::SendEventSafely(const std::string& name) {
    auto* analytics = OrvandiLib::Analytics::AnalyticsManager::Instance.get();
    if (!analytics) {
        Log::Info("No analytics service in this run; \"" + name + "\" is not sent");
        return;
    }
    // A failing analytics back end must never stop the level.
    try {
        analytics->SendEvent(name, {});
    } catch (const std::exception&) {
    } catch (...) {
    }
}

void GameManager::Start() {
    if (!valid_) return;
    SendEventSafely(LevelFormat::EventName("W{0}L{1}_Start", currentWorld, currentLevel));
    if (auto* music = BramblixOSTController::Instance.get()) music->StartGameMusic();
    Sfx("warm up engine");
    if (startAnimator) startAnimator->Play("Intro", 0, 0.0f);
    SetUpScenery();
    Time::SetTimeScale(1.0f);
    engine::Trace::Write("phase", {{"phase", "Intro"}});
}

void GameManager::OnDestroy() { Time::SetTimeScale(1.0f); }

// Phases -------------------------------------------------------------------------------------------------

void GameManager::StartGame() {
    if (!valid_) return;
    currentPhase_ = GamePhase::Drive;
    if (car && car->warmupPart) car->warmupPart->Stop();
    startTime_ = gameTime_;
    engine::Trace::Write("phase", {{"phase", "Drive"}});
}

float GameManager::GetSecondsRemaining() const { return timeToEnd - (gameTime_ - startTime_); }

void GameManager::Update() {
    if (!valid_ || paused_) return;
    const float dt = Time::deltaTime();
    gameTime_ += dt;
    ShakeDecay();
    if (currentPhase_ == GamePhase::Drive) DriveStep(dt);
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) RestartClick();
    ScoreDisplay();
    if (hud) {
        hud->UpdateSpeed(ChassisSpeed());
        hud->UpdateTimeRemainingText(currentPhase_ == GamePhase::Intro ? timeToEnd : GetSecondsRemaining());
    }
    if (currentPhase_ == GamePhase::Drive) TraceCar();
    if (GetSecondsRemaining() < 0.0f && !gameFinished_ && car && car->GetGrounded() && !car->IsOnWheelie()) {
        OpenEndgamePopup(medalCount_);
    }
    StreamChunks();
}

void GameManager::DriveStep(float dt) {
    if (!car) return;
    GroundBoostPush(dt);
    CrateCombo(dt);
    AirAndWheelie(dt);
    BoostMeter(dt);
    DriverOut(dt);
    PedalInput();
    CameraZoom();
}

void GameManager::TraceCar() {
    // Once a second of drive: where the car is, for runs that are read from their trace.
    float driven = gameTime_ - startTime_;
    if (!car || !car->chassi || driven < nextCarTrace_) return;
    nextCarTrace_ = std::floor(driven) + 1.0f;
    Vector2 p = car->chassi->position();
    engine::Trace::Write("car", {{"x", p.x}, {"y", p.y}, {"speed", ChassisSpeed()}, {"ground", car->GetGrounded()}});
}

float GameManager::ChassisSpeed() const { return car && car->chassi ? car->chassi->velocity().magnitude() : 0.0f; }

void GameManager::PedalInput() {
    bool padAccelerate = false;
    bool padBrake = false;
    for (int pad = 0; pad < engine::GameController::kMaxPads; ++pad) {
        if (!engine::GameController::connected(pad)) continue;
        using engine::GamepadAxis;
        using engine::GamepadButton;
        padAccelerate = padAccelerate || engine::GameController::GetAxis(pad, GamepadAxis::RightTrigger) > 0.5f ||
                        engine::GameController::GetButton(pad, GamepadButton::A);
        padBrake = padBrake || engine::GameController::GetAxis(pad, GamepadAxis::LeftTrigger) > 0.5f ||
                   engine::GameController::GetButton(pad, GamepadButton::B);
    }
    float input = 0.0f;
    if (engine::Input::GetKey(engine::KeyCode::RightArrow) || accDown || padAccelerate) {
        input = 1.0f;
    } else if (engine::Input::GetKey(engine::KeyCode::LeftArrow)) {
        input = -1.0f;
    } else if (breakDown || padBrake) {
        input = -1.0f;
    }
    if (dead_ || car->IsRagdollDetached() || car->IsImmune()) input = 0.0f;
    car->SetInput(input);
}

// Pause, restart, home -----------------------------------------------------------------------------------

void GameManager::PauseClick() {
    if (paused_ && pauseFallback_) {
        // Without a pause popup the pause button itself resumes.
        OnPauseClosed();
        return;
    }
    Sfx("button press");
    prePauseTimeScale_ = Time::timeScale();
    Time::SetTimeScale(0.0f);
    paused_ = true;
    engine::Trace::Write("pause", {{"paused", true}});
#if BRAMBLIX_HAS_POPUPS
    if (auto* popups = OrvandiLib::Popup::PopupManager::Instance.get()) {
        engine::Ref<GameManager> self(this);
        popups->OpenPopup(pausePopup, 50, [self](PopupWindow* popup) {
            if (!popup) return;
            popup->OnClose.Add([self](PopupWindow*, const PopupWindow::EventArgs&) {
                if (self) self->OnPauseClosed();
            });
        });
        return;
    }
#endif
    pauseFallback_ = true;
    Log::Info("GameManager: no popup manager in this run, so the pause popup cannot open; press pause again to "
              "resume");
}

void GameManager::OnPauseClosed() {
    Sfx("button press");
    Time::SetTimeScale(prePauseTimeScale_);
    paused_ = false;
    pauseFallback_ = false;
    engine::Trace::Write("pause", {{"paused", false}});
}

void GameManager::GotoScene(const std::string& scene) {
#if BRAMBLIX_HAS_TRANSITIONS
    using OrvandiLib::Transition::Transition;
    if (Transition::defaultTransitionPrefab || Transition::ST) {
        Transition::Goto(scene, nullptr);
        return;
    }
#endif
    // A level started on its own, without the start-up scene, has no transition to go through.
    Log::Info("GameManager: no scene transition in this run; loading \"" + scene + "\" directly");
    engine::SceneManager::LoadScene(scene);
}

void GameManager::RestartClick() {
    GotoScene(engine::SceneManager::activeSceneName());
    Sfx("button press");
}

void GameManager::HomeClick() { GotoScene("MainMenu"); }

void GameManager::PlaySFX(const std::string& sfx) { Sfx(sfx); }

// Stunt scoring ------------------------------------------------------------------------------------------

void GameManager::RegisterScore(float score, const std::string& scoreText) {
    if (dead_) return;
    manobraScore_ += score;
    std::string points = score > 0.0f ? "+" + LevelFormat::Truncated(score) : std::string();
    engine::Trace::Write("score", {{"title", scoreText}, {"points", points}, {"score", manobraScore_}});
    PlayManobraAnimation(scoreText, points);
}

void GameManager::PlayManobraAnimation(const std::string& title, const std::string& points) {
    static const char* const kStuntSounds[] = {"stunt 1", "stunt 2", "stunt 3"};
    Sfx(kStuntSounds[engine::Random::Range(0, 3)]);
    if (!manobraAnimator) return;
    engine::GameObject* clone = engine::Instantiate(manobraAnimator.get(), manobraAnimator->transform()->parent());
    if (!clone) return;
    auto setText = [&](const char* path, const std::string& text) {
        engine::Transform* t = clone->transform()->Find(path);
        engine::Text* label = t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
        if (label) label->SetText(text);
    };
    setText("StuntTitleHolder/StuntTitleText", title);
    setText("StuntTitleHolder/StuntPointsText", points);
    clone->SetActive(true);
    Vector2 r = engine::Random::insideUnitCircle();
    Vector3 p = clone->transform()->position();
    clone->transform()->SetPosition(
        {p.x + r.x * distanceBetweenScoreAnimator, p.y + r.y * distanceBetweenScoreAnimator, 0.0f});
}

void GameManager::OnCarBackflip() {
    engine::Trace::Write("flip", {{"direction", "back"}, {"phase", currentPhase_ == GamePhase::Drive ? "Drive" : "Intro"}});
    if (currentPhase_ == GamePhase::Drive) RegisterScore(backflipPoint, "De Costas!");
}

void GameManager::OnCarFrontflip() {
    engine::Trace::Write("flip", {{"direction", "front"}, {"phase", currentPhase_ == GamePhase::Drive ? "Drive" : "Intro"}});
    if (currentPhase_ == GamePhase::Drive) RegisterScore(frontflipPoint, "Mortal!");
}

void GameManager::CarTouchedFloor(float timeInAir) {
    engine::Trace::Write("landing", {{"airTime", timeInAir}});
    if (timeInAir > minTimeInAir) RegisterScore(airPoint * timeInAir, "Aéreo!");
}

void GameManager::OnFireRing(FireRing* ring) {
#if BRAMBLIX_HAS_FIRE_RING
    engine::Object* key = ring;
    for (auto& known : fireRings_) {
        if (known.get() == key) return;
    }
    Sfx("ring of fire");
    fireRings_.emplace_back(key);
    RegisterScore(fireRingPoint, "Nas Chamas!");
#else
    (void)ring;
    Log::Warning("GameManager.OnFireRing: fire rings are not part of the game yet; nothing is scored");
#endif
}

void GameManager::BreakBox() {
    timeSinceLastBreak_ = boxPointDelay;
    boxBroken_ += 1;
    screenShake_ = kCrateShake;
}

void GameManager::OnDetonateTnt() { RegisterScore(tntDetonatePoint, "TNT!"); }

void GameManager::CrateCombo(float dt) {
    float before = timeSinceLastBreak_;
    timeSinceLastBreak_ -= dt;
    if (timeSinceLastBreak_ < 0.0f && before > 0.0f) {
        RegisterScore(boxBreakpoint * static_cast<float>(boxBroken_), "Quebra " + std::to_string(boxBroken_) + " caixas!");
        boxBroken_ = 0;
    }
}

void GameManager::SetAirTextActive(bool active) {
    if (airAndWheelieText && airAndWheelieText->gameObject()->activeSelf() != active) {
        airAndWheelieText->gameObject()->SetActive(active);
    }
}

void GameManager::AirAndWheelie(float dt) {
    float air = car->GetTimeInAir();
    bool flipped = car->IsFlipped();
    if (flipped) air = 0.0f;
    bool airShown = !flipped && air > minTimeInAir;
    if (airShown && airAndWheelieText) airAndWheelieText->SetText("Aéreo!\n" + LevelFormat::Truncated(air) + "s");

    bool on = car->IsOnWheelie();
    if (!on && wheelie_ && wheelieTime_ > kWheelieThreshold) RegisterScore(wheelieTime_ * wheeliePoint, "No Grau!");
    wheelie_ = on;
    SetAirTextActive(airShown || (wheelie_ && wheelieTime_ > kWheelieThreshold));
    if (wheelie_) {
        wheelieTime_ += dt;
        if (airAndWheelieText) airAndWheelieText->SetText("Só no Grau!\n" + LevelFormat::Truncated(wheelieTime_) + "s");
    } else {
        wheelieTime_ = 0.0f;
    }
}

void GameManager::DriverOut(float dt) {
    auto tutorial = [this](const char* call) {
        if (!capoteTutorialText) return;
        if (!engine::SendMessage(capoteTutorialText->gameObject(), call) && !tutorialReported_) {
            tutorialReported_ = true;
            Log::Warning("GameManager on " + gameObject()->path() + ": capoteTutorialText has no " + call +
                         " to call; the flipped-car hint is not shown");
        }
    };
    if (!car->IsRagdollDetached()) {
        if (capoteTutorial && capoteTutorialShown_) tutorial("OnExit");
        timeFlipped_ = 0.0f;
        return;
    }
    if (capoteTutorial && !capoteTutorialShown_) {
        capoteTutorialShown_ = true;
        tutorial("OnEnter");
    }
    timeFlipped_ += dt;
    if (timeFlipped_ > flipDurationToLose && !dead_) {
        car->lifes -= 1;
        engine::Trace::Write("life", {{"lifes", car->lifes}});
        if (car->lifes != 0) {
            car->Descapotar();
            if (car->lifes >= 1) StartRoutine(LifeBarAnimation());
        }
        if (car->lifes == 0) {
            StartRoutine(LifeBarAnimation());
            car->SetOnFire();
            Sfx("fail flipped");
            dead_ = true;
        }
        timeFlipped_ = 0.0f;
    }
}

void GameManager::ScoreDisplay() {
    float rounded = engine::Mathf::RoundToEven(manobraScore_);
    if (rounded != lastScore_) {
        if (manobraScoreText) manobraScoreText->SetText(LevelFormat::N0(rounded));
        lastScore_ = rounded;
    }
    medalCount_ = CountMedals(scores, rounded);
    if (!hud || scores.empty()) return;
    size_t goal = std::min(static_cast<size_t>(medalCount_), scores.size() - 1);
    hud->UpdateScoreBar(rounded, scores[goal], medalCount_);
}

// Boost, ground pads, camera ------------------------------------------------------------------------------

void GameManager::CollectBoost(float value) {
    boost_ = engine::Mathf::Clamp(boost_ + value, 0.0f, boostMaxAmount);
    Sfx("collectable");
}

void GameManager::BoostDown() {
    if (!(boost_ > 0.0f) || !car) return;
    car->SetBoosting(true);
    groundBoosting_ = false;
    engine::Trace::Write("boost", {{"on", true}, {"source", "meter"}, {"meter", boost_}});
}

void GameManager::BoostUp() {
    if (!car) return;
    car->SetBoosting(false);
    engine::Trace::Write("boost", {{"on", false}, {"meter", boost_}});
}

void GameManager::EnterGroundBoost(GroundBoost* pad) {
#if BRAMBLIX_HAS_GROUND_BOOST
    engine::Object* key = pad;
    for (auto& known : groundBoosts_) {
        if (known.get() == key) return;
    }
    groundBoosts_.emplace_back(key);
#else
    (void)pad;
    Log::Warning("GameManager.EnterGroundBoost: ground boost pads are not part of the game yet");
#endif
}

void GameManager::ExitGroundBoost(GroundBoost* pad) {
#if BRAMBLIX_HAS_GROUND_BOOST
    engine::Object* key = pad;
    std::erase_if(groundBoosts_, [key](const engine::Ref<engine::Object>& known) { return known.get() == key; });
#else
    (void)pad;
#endif
}

void GameManager::GroundBoostPush(float dt) {
    // A pad destroyed while the car stood on it no longer pushes.
    std::erase_if(groundBoosts_, [](const engine::Ref<engine::Object>& known) { return !known; });
    if (car->GetGrounded() && car->GetInput() > 0.0f && !groundBoosts_.empty()) {
        float force = 0.0f;
#if BRAMBLIX_HAS_GROUND_BOOST
        if (auto* pad = dynamic_cast<GroundBoost*>(groundBoosts_.front().get())) force = pad->boostForce;
#endif
        Vector3 right = car->transform()->right();
        if (car->chassi) car->chassi->AddForce(Vector2{right.x, right.y} * force);
        if (!car->IsBoosting()) engine::Trace::Write("boost", {{"on", true}, {"source", "ground"}, {"meter", boost_}});
        car->SetBoosting(true);
        if (car->groundBoostPart) car->groundBoostPart->gameObject()->SetActive(true);
        timeInGroundBoost_ += dt;
        groundBoosting_ = true;
        return;
    }
    if (car->groundBoostPart) car->groundBoostPart->gameObject()->SetActive(false);
    if (timeInGroundBoost_ > 0.0f) RegisterScore(timeInGroundBoost_ * groundBoostScore, "Velozzz!");
    timeInGroundBoost_ = 0.0f;
}

void GameManager::BoostMeter(float dt) {
    if (car->IsBoosting()) {
        if (groundBoosting_) {
            if (groundBoosts_.empty()) car->SetBoosting(false);
        } else {
            boost_ -= dt * boostSpendSpeed;
            if (boost_ <= 0.0f) {
                car->SetBoosting(false);
                boost_ = 0.0f;
                engine::Trace::Write("boost", {{"on", false}, {"meter", 0.0f}, {"empty", true}});
            }
        }
    } else {
        boost_ += dt * boostRefillSpeed;
        if (boost_ > boostMaxAmount) boost_ = boostMaxAmount;
    }
    if (boostBar) boostBar->SetValue(boost_, boostMaxAmount);
}

void GameManager::ScreenShake(float amount) { screenShake_ = amount; }

void GameManager::ShakeDecay() {
    float u = Time::unscaledDeltaTime();
    screenShake_ += u * ((0.0f - screenShake_) / 5.0f) * 60.0f;
    if (virtualCamera) virtualCamera->noise.amplitudeGain = screenShake_;
}

void GameManager::CameraZoom() {
    if (!virtualCamera) return;
    float current = virtualCamera->orthographicSize;
    float target = engine::Mathf::Clamp(ChassisSpeed() * cameraSizeSpeed + cameraSizeVelocityOffset, kCameraMinSize,
                                        cameraMaxSize);
    float u = Time::unscaledDeltaTime();
    virtualCamera->orthographicSize = current + u * ((target - current) / 10.0f) * 60.0f;
}

// Scenery chunks -----------------------------------------------------------------------------------------

void GameManager::SetUpScenery() {
    if (!scenarioObject || !(scenarioLoopSize > 0.0f)) return;
    instancedChunks_.clear();
    // Switched off before copying, so that the hidden template never wakes.
    scenarioObject->SetActive(false);
    scenarioLoopPrefab_ = engine::Instantiate(scenarioObject.get());
    if (scenarioLoopPrefab_) scenarioLoopPrefab_->SetName(scenarioObject->name() + " (template)");
    engine::Destroy(scenarioObject.get());
}

void GameManager::StreamChunks() {
    if (!scenarioLoopPrefab_ || !car) return;
    int c = ChunkIndex(car->transform()->position().x, scenarioLoopSize);
    for (int k = c - 1; k <= c + 1; ++k) {
        if (instancedChunks_.count(k)) continue;
        engine::GameObject* chunk = engine::Instantiate(scenarioLoopPrefab_.get(), {scenarioLoopSize * k, 0.0f, 0.0f},
                                                        engine::Quaternion{}, nullptr);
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

// The level end (completed by the end flow) ---------------------------------------------------------------

void GameManager::Kill(bool explode) {
    if (dead_) return;
    dead_ = true;
    engine::Trace::Write("kill", {{"explode", explode}});
    if (explode && car) car->Explode();
    StartRoutine(LoseAfterDelay());
}

engine::Routine GameManager::LoseAfterDelay() {
    // Real time: a paused level still shows the lose popup.
    co_await engine::WaitForSecondsRealtime{2.0f};
    OpenLosePopup();
}

void GameManager::OpenLosePopup() {
    auto* popups = OrvandiLib::Popup::PopupManager::Instance.get();
    if (!popups) {
        Log::Error("GameManager: no popup manager in this run; the lose popup cannot open");
    } else {
        engine::Ref<GameManager> self(this);
        popups->OpenPopup(losePopup, 50, [self](PopupWindow* popup) {
            auto* message = dynamic_cast<MessagePopup*>(popup);
            if (!message) {
                Log::Error("GameManager: the lose popup is not a MessagePopup; its buttons do nothing");
                return;
            }
            if (!self) return;
            message->SetMessage(
                self->losePopupTitle, self->losePopupButton,
                [self] {
                    if (self) self->loseOnClick.Invoke();
                },
                [self] {
                    if (self) self->HomeClick();
                });
        });
    }
    Sfx("endlevel fail");
}

void GameManager::OpenEndgamePopup(int medal) {
    // Set first, so that the time-up check asks only once.
    gameFinished_ = true;
    Time::SetTimeScale(0.0f);
    Sfx("endlevel success");
    const int score = static_cast<int>(std::trunc(manobraScore_));
    engine::Trace::Write("level_end", {{"medals", medal}, {"score", score}});

    auto settings = BramblixSettings::GetDefaultSettings();
    auto* worlds = settings ? settings->worldCollection.get() : nullptr;
    auto* saves = OrvandiLib::Saving::SaveGameManager::Instance.get();
    BramblixSave* save = saves ? saves->GetSaveGame<BramblixSave>() : nullptr;
    if (!save) {
        Log::Error("GameManager: no save record in this run; the level's progress is not saved");
    } else {
        auto record = save->GetLevelData(currentWorld, currentLevel);
        record->finished = true;
        save->SetLevelData(currentWorld, currentLevel, record);
    }
    int nw = 0;
    int nl = 0;
    if (worlds && worlds->GetNextLevel(currentWorld, currentLevel, nw, nl) && medal >= 1) {
        SendEventSafely(LevelFormat::EventName("W{0}L{1}_Complete", currentWorld, currentLevel));
        if (save) {
            auto next = save->GetLevelData(nw, nl);
            next->unlocked = true;
            save->SetLevelData(nw, nl, next);
        }
    }
    // Written before the popup is requested: a popup that fails to load loses no progress.
    if (saves) saves->SaveGame();

    auto* popups = OrvandiLib::Popup::PopupManager::Instance.get();
    if (!popups) {
        Log::Error("GameManager: no popup manager in this run; the level complete popup cannot open");
        return;
    }
    engine::Ref<GameManager> self(this);
    std::vector<float> thresholds = scores;
    popups->OpenPopup(endgamePopup, 50, [self, score, thresholds, medal](PopupWindow* popup) {
        auto* endgame = dynamic_cast<EndgamePopup*>(popup);
        if (!endgame) {
            Log::Error("GameManager: the level complete popup is not an EndgamePopup; its buttons do nothing");
            return;
        }
        endgame->SetScore(score, thresholds, medal);
        endgame->OnRestart.Add([self] {
            if (self) self->RestartClick();
        });
        endgame->OnHome.Add([self] {
            if (self) self->GotoScene("MainMenu");
        });
        endgame->OnNext.Add([self] {
            if (self) self->NextLevelClick();
        });
    });
}

void GameManager::NextLevelClick() {
    std::string target = "MainMenu";
    auto settings = BramblixSettings::GetDefaultSettings();
    auto* worlds = settings ? settings->worldCollection.get() : nullptr;
    int nw = 0;
    int nl = 0;
    if (worlds && worlds->GetNextLevel(currentWorld, currentLevel, nw, nl)) {
        const auto& world = worlds->worlds[static_cast<size_t>(nw)];
        if (world && static_cast<size_t>(nl) < world->levels.size()) {
            currentLevel = nl;
            currentWorld = nw;
            target = world->levels[static_cast<size_t>(nl)];
        } else {
            Log::Error("GameManager: world " + std::to_string(nw) + " of the world catalog has no level " +
                       std::to_string(nl) + "; going to the main menu");
        }
    }
    GotoScene(target);
}

void GameManager::SetCarOnFire() {
    if (car) car->SetOnFire();
}

void GameManager::EnableBubbles() {
    if (bubblesParticle) bubblesParticle->Play();
}

void GameManager::LoadDestruction() { engine::SceneManager::LoadScene("DestructionMinigame"); }

void GameManager::LoadFootball() { engine::SceneManager::LoadScene("FootballMinigame"); }

void GameManager::LoadDistance() { engine::SceneManager::LoadScene("DistanceMinigame"); }

engine::Routine GameManager::LifeBarAnimation() {
    if (hud && hud->lifeBarAnimator) hud->lifeBarAnimator->Play("Intro");
    co_await engine::WaitForSeconds{0.6f};
    // 25 per remaining life.
    if (hud && car) hud->SetTargetLife(car->lifes);
    co_await engine::WaitForSeconds{1.6f};
    if (hud && hud->lifeBarAnimator) hud->lifeBarAnimator->Play("Outro");
}

// Reflection ---------------------------------------------------------------------------------------------

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    t.Field("flipDurationToLose", &GameManager::flipDurationToLose)
        .Field("boostMaxAmount", &GameManager::boostMaxAmount)
        .Field("boostRefillSpeed", &GameManager::boostRefillSpeed)
        .Field("boostSpendSpeed", &GameManager::boostSpendSpeed)
        .Field("distanceBetweenScoreAnimator", &GameManager::distanceBetweenScoreAnimator)
        .Field("boxPointDelay", &GameManager::boxPointDelay)
        .Field("gameLoseText", &GameManager::gameLoseText)
        .Field("gameLoseButtonText", &GameManager::gameLoseButtonText)
        .Field("gameLoseButtonClick", &GameManager::gameLoseButtonClick)
        .Field("gameLoseSecondaryButtonClick", &GameManager::gameLoseSecondaryButtonClick)
        .Field("capoteTutorial", &GameManager::capoteTutorial)
        .Field("maxUpwardAngle", &GameManager::maxUpwardAngle)
        .Field("scenarioLoopSize", &GameManager::scenarioLoopSize)
        .Field("timeToEnd", &GameManager::timeToEnd)
        .Field("scores", &GameManager::scores)
        .Field("hud", &GameManager::hud)
        .Field("car", &GameManager::car)
        .Field("virtualCamera", &GameManager::virtualCamera)
        .Field("losePopup", &GameManager::losePopup)
        .Field("endgamePopup", &GameManager::endgamePopup)
        .Field("pausePopup", &GameManager::pausePopup)
        .Field("startAnimator", &GameManager::startAnimator)
        .Field("stickmanFlyPS", &GameManager::stickmanFlyPS)
        .Field("bubblesParticle", &GameManager::bubblesParticle)
        .Field("capoteTutorialText", &GameManager::capoteTutorialText)
        .Field("scenarioObject", &GameManager::scenarioObject)
        .Field("manobraScoreText", &GameManager::manobraScoreText)
        .Field("controlButtons", &GameManager::controlButtons)
        .Field("boostBar", &GameManager::boostBar)
        .Field("airAndWheelieText", &GameManager::airAndWheelieText)
        .Field("manobraAnimator", &GameManager::manobraAnimator)
        .Field("losePopupTitle", &GameManager::losePopupTitle)
        .Field("losePopupButton", &GameManager::losePopupButton)
        .Field("loseOnClick", &GameManager::loseOnClick)
        .Field("airPoint", &GameManager::airPoint)
        .Field("minTimeInAir", &GameManager::minTimeInAir)
        .Field("backflipPoint", &GameManager::backflipPoint)
        .Field("frontflipPoint", &GameManager::frontflipPoint)
        .Field("wheeliePoint", &GameManager::wheeliePoint)
        .Field("fireRingPoint", &GameManager::fireRingPoint)
        .Field("boxBreakpoint", &GameManager::boxBreakpoint)
        .Field("tntDetonatePoint", &GameManager::tntDetonatePoint)
        .Field("groundBoostScore", &GameManager::groundBoostScore)
        .Field("cameraSizeVelocityOffset", &GameManager::cameraSizeVelocityOffset)
        .Field("cameraMaxSize", &GameManager::cameraMaxSize)
        .Field("cameraSizeSpeed", &GameManager::cameraSizeSpeed)
        .Field("timeSlowedCameraSize", &GameManager::timeSlowedCameraSize)
        .Method("StartGame", &GameManager::StartGame)
        .Method("PauseClick", &GameManager::PauseClick)
        .Method("RestartClick", &GameManager::RestartClick)
        .Method("HomeClick", &GameManager::HomeClick)
        .Method("PlaySFX", &GameManager::PlaySFX)
        .Method("AccelerateDown", &GameManager::AccelerateDown)
        .Method("AccelerateUp", &GameManager::AccelerateUp)
        .Method("BreakDown", &GameManager::BreakDown)
        .Method("BreakUp", &GameManager::BreakUp)
        .Method("BoostDown", &GameManager::BoostDown)
        .Method("BoostUp", &GameManager::BoostUp)
        .Method("ScreenShake", &GameManager::ScreenShake)
        .Method("CollectBoost", &GameManager::CollectBoost)
        .Method("BreakBox", &GameManager::BreakBox)
        .Method("OnDetonateTnt", &GameManager::OnDetonateTnt)
        .Method("SetCarOnFire", &GameManager::SetCarOnFire)
        .Method("EnableBubbles", &GameManager::EnableBubbles)
        .Method("LoadDestruction", &GameManager::LoadDestruction)
        .Method("LoadFootball", &GameManager::LoadFootball)
        .Method("LoadDistance", &GameManager::LoadDistance);
}
