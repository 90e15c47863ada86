/*
 * Runs one level: it checks the authored fields, plays the intro, steps the drive and opens the
 * result when the time is up. Much of the work sits in parts it owns, such as boost_, scoring_ and
 * end_, which UpdateLevel and DriveStep call in a fixed order. Three values steer the flow:
 * valid_, set in Awake; currentPhase_, which StartGame sets to Drive; and paused_, which holds
 * back the whole level step. Pause, resume and pedal input also pass through replay_, which can
 * refuse or replace them.
 */
#include "game/level/GameManager.h"

#include <cmath>
#include <exception>

#include "engine/animation/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/GameController.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/FollowCamera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "framework/analytics/AnalyticsManager.h"
#include "framework/audio/SoundManager.h"
#include "framework/popup/PopupManager.h"
#include "framework/transition/Transition.h"
#include "framework/ui/ProgressBar.h"
#include "game/config/BramblixOSTController.h"
#include "game/config/BramblixSettings.h"
#include "game/level/AutoDriver.h"
#include "game/level/HUDController.h"
#include "game/level/LevelFormat.h"
#include "game/vehicle/Car.h"

using engine::Log;
using engine::Time;
using engine::Vector2;

namespace {

void Sfx(const std::string& name) { OrvandiLib::Audio::SoundManager::PlaySFX(name); }

// The song of the current world, when the catalog gives it one.
std::shared_ptr<engine::AudioClip> WorldSong() {
    auto settings = BramblixSettings::GetDefaultSettings();
    const auto* catalog = settings ? settings->worldCollection.get() : nullptr;
    // An index outside the catalog gives no song, as does an empty slot in the list below.
    // StartGameMusic takes that null as a request to draw one.
    if (!catalog || GameManager::currentWorld < 0 ||
        static_cast<size_t>(GameManager::currentWorld) >= catalog->worlds.size()) {
        return nullptr;
    }
    const auto& world = catalog->worlds[static_cast<size_t>(GameManager::currentWorld)];
    return world ? world->gameplaySong : nullptr;
}

}  // namespace

// Set-up -----------------------------------------------------------------------------------------------

bool GameManager::Validate() {
    // Goes on after the first problem, so a single start lists all that is missing. Problems that
    // clear ok keep the level from starting; the others are reported and cost just the feature
    // they name.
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
    // Logged as an error without clearing ok: the level can still be driven, it just cannot show
    // its result.
    if (endgamePopup.address.empty()) {
        Log::Error(where + "endgamePopup is not set; the level complete popup cannot open when the time is up");
    }
    // The negated comparison also reports a size that is not a number, besides 0 and negative
    // ones.
    if (scenarioObject && !(scenarioLoopSize > 0.0f)) {
        Log::Error(where + "scenarioLoopSize must be greater than 0 to loop scenarioObject; the scenery is not looped");
    }
    // Sprites go by medal count, so three thresholds need four of them, for 0 to 3 medals.
    if (hud && !scores.empty() && hud->medals.size() < scores.size() + 1) {
        Log::Error("HUDController on " + hud->gameObject()->path() + ": medals has " +
                   std::to_string(hud->medals.size()) + " sprites, the level's " + std::to_string(scores.size()) +
                   " thresholds need " + std::to_string(scores.size() + 1) + " (the first is the no-medal one)");
    }
    return ok;
}

void GameManager::Awake() {
    // Set even if the check below fails, so code that goes through Instance has to ask IsValid
    // first, as AutoDriver does.
    Instance = this;
    LevelCalls::Attach(this);
    valid_ = Validate();
    replay_.Awake();
    // A driver already placed on this object is kept with its authored values rather than joined
    // by a second one that would press the same pedals.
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
    // An invalid level stays inert: it starts no music, intro or replay here, and Update and
    // StartGame turn back on the same flag.
    if (!valid_) return;
    replay_.Start();
    SendEventSafely(LevelFormat::EventName("W{0}L{1}_Start", currentWorld, currentLevel));
    if (auto* music = BramblixOSTController::Instance.get()) music->StartGameMusic(WorldSong());
    Sfx("warm up engine");
    if (startAnimator) startAnimator->Play("Intro", 0, 0.0f);
    scenery_.SetUp();
    end_.FindFallOutHeight();
    end_.PreloadPopups();
    // The result popup and the pause both work with a time scale of 0, so the level sets its own
    // starting value instead of relying on what it finds.
    Time::SetTimeScale(1.0f);
    engine::Trace::Write("phase", {{"phase", "Intro"}});
}

void GameManager::OnDestroy() {
    // The time scale is global and outlives the scene. Without this, leaving a paused level or a
    // frozen result would hand a standing clock to the next scene.
    Time::SetTimeScale(1.0f);
    end_.OnLevelDestroyed();
    replay_.OnDestroy();
}

bool GameManager::Leaving() const { return engine::SceneManager::sceneChangePending(); }

// Phases and the frame step -----------------------------------------------------------------------------

void GameManager::StartGame() {
    // Nothing in the set-up code calls this; it is registered by name in Reflect, and the level
    // stays in its intro until the call comes.
    if (!valid_) return;
    currentPhase_ = GamePhase::Drive;
    if (car && car->warmupPart) car->warmupPart->Stop();
    // gameTime_ has been running since the level's first update, so the intro's share is
    // remembered here and taken off the time limit.
    startTime_ = gameTime_;
    engine::Trace::Write("phase", {{"phase", "Drive"}});
}

// With a limit of 60 and a drive started at 3, a gameTime_ of 10 leaves 53 seconds. The result
// goes below 0 once the time is up, which is what UpdateLevel tests for.
float GameManager::GetSecondsRemaining() const { return timeToEnd - (gameTime_ - startTime_); }

void GameManager::Update() {
    if (!valid_) return;
    // The replay is stepped in paused frames too, because a recorded resume has to come through
    // while the level itself stands still.
    replay_.BeginUpdate();
    if (!paused_) UpdateLevel();
    replay_.EndUpdate();
}

void GameManager::UpdateLevel() {
    const float dt = Time::deltaTime();
    // The level keeps its own clock, which advances just in frames that are not paused, so a pause
    // costs the player no time.
    gameTime_ += dt;
    camera_.ShakeDecay();
    // Comes before the score, speed and time displays, so they show the values of this frame and
    // not of the one before.
    if (currentPhase_ == GamePhase::Drive) DriveStep(dt);
    // Escape restarts the level at once, except during a replay, which a key press must not cut
    // short.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && !replay_.playing()) RestartClick();
    scoring_.ScoreDisplay();
    if (hud) {
        hud->UpdateSpeed(ChassisSpeed());
        // startTime_ is not set until StartGame, so the intro shows the full limit instead of a
        // running countdown.
        hud->UpdateTimeRemainingText(currentPhase_ == GamePhase::Intro ? timeToEnd : GetSecondsRemaining());
    }
    if (currentPhase_ == GamePhase::Drive) {
        TraceCar();
        end_.CheckFallOut();
    }
    // Time-up waits for a stunt in the air or on one wheel to end; a car that has come to rest is in none.
    if (GetSecondsRemaining() < 0.0f && end_.CanFinish() && car &&
        ((car->GetGrounded() && !car->IsOnWheelie()) || car->IsAtRest())) {
        OpenEndgamePopup(scoring_.medalCount());
    }
    scenery_.Stream();
}

void GameManager::DriveStep(float dt) {
    if (!car) return;
    // The order of these steps matters. PadPush marks a boost as coming from a pad, and MeterStep
    // goes by that mark when it decides whether to drain the meter. PadPush also reads the car's
    // input before PedalInput sets it anew, so it works with the input of the previous drive step.
    boost_.PadPush(dt);
    scoring_.CrateCombo(dt);
    scoring_.AirAndWheelie(dt);
    boost_.MeterStep(dt);
    scoring_.DriverOut(dt);
    PedalInput();
    camera_.Zoom();
}

void GameManager::TraceCar() {
    // Once a second of drive: where the car is, for runs that are read from their trace.
    float driven = gameTime_ - startTime_;
    // This also keeps the position read below from touching a missing car or chassis.
    if (!car || !car->chassi || driven < nextCarTrace_) return;
    // Rounds up to the next whole second: a line written at 2.4 makes the next one due at 3. After
    // a long frame that ends at 5.2 one line is written and the next is due at 6, so skipped
    // seconds are not made up.
    nextCarTrace_ = std::floor(driven) + 1.0f;
    Vector2 p = car->chassi->position();
    engine::Trace::Write("car", {{"x", p.x}, {"y", p.y}, {"speed", ChassisSpeed()}, {"ground", car->GetGrounded()}});
}

// Without a car or chassis the speed reads 0, so the HUD can be updated without a check of its
// own.
float GameManager::ChassisSpeed() const { return car && car->chassi ? car->chassi->velocity().magnitude() : 0.0f; }

void GameManager::PedalInput() {
    bool padAccelerate = false;
    bool padBrake = false;
    // The connected pads are merged, so any of them can press either pedal. A trigger counts once
    // it is pulled more than halfway.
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
    // Accelerate is tested first, so it wins when both pedals are held, whichever device they come
    // from. The result is 1, 0 or -1, with nothing in between.
    if (engine::Input::GetKey(engine::KeyCode::RightArrow) || accDown || padAccelerate) {
        input = 1.0f;
    } else if (engine::Input::GetKey(engine::KeyCode::LeftArrow)) {
        input = -1.0f;
    } else if (breakDown || padBrake) {
        input = -1.0f;
    }
    // The replay sees the input before the check below, and its answer takes the place of the live
    // value. A lost run, a thrown driver or an immune car therefore blocks replayed input just as
    // it blocks live input.
    input = replay_.Pedal(input);
    if (dead() || car->IsRagdollDetached() || car->IsImmune()) input = 0.0f;
    car->SetInput(input);
}

// Pause, restart, home -----------------------------------------------------------------------------------

void GameManager::PauseClick() {
    if (paused_ && pauseFallback_) {
        // Without a pause popup the pause button itself resumes.
        OnPauseClosed();
        return;
    }
    // A pause that the replay does not let through ends here, before the sound, the time scale or
    // the paused state has been touched.
    if (!replay_.Live(Replay::Input::Pause)) return;
    Sfx("button press");
    // Has to be read before the next line sets 0. Resume puts it back, so a level slowed to 0.5
    // goes on at 0.5 and not at 1.
    prePauseTimeScale_ = Time::timeScale();
    Time::SetTimeScale(0.0f);
    paused_ = true;
    engine::Trace::Write("pause", {{"paused", true}});
    // A replay pauses without the popup: its recorded resume comes on its own.
    if (replay_.playing()) return;
    if (auto* popups = OrvandiLib::Popup::PopupManager::Instance.get()) {
        // The callbacks can run after this call has returned and the level may be gone by then, so
        // they hold a Ref and test it instead of capturing this.
        engine::Ref<GameManager> self(this);
        popups->OpenPopup(
            pausePopup, 50,
            [self](PopupWindow* popup) {
                // Resuming hangs on the popup's close event, so the popup needs no knowledge of
                // the level and its buttons need not call back into it.
                popup->OnClose.Add([self](PopupWindow*, const PopupWindow::EventArgs&) {
                    if (self) self->OnPauseClosed();
                });
            },
            [self] {
                if (!self) return;
                Log::Error("GameManager: the pause popup could not open; the game goes on unpaused");
                // Calls Resume rather than OnPauseClosed, because no button was pressed and none
                // should be heard. Without this call the level would stay frozen with no popup to
                // close.
                self->Resume();
            });
        return;
    }
    // Lets the next PauseClick act as the resume button; Resume clears it again.
    pauseFallback_ = true;
    Log::Info("GameManager: no popup manager in this run, so the pause popup cannot open; press pause again to "
              "resume");
}

void GameManager::OnPauseClosed() {
    Sfx("button press");
    Resume();
}

void GameManager::Resume() {
    // If the replay refuses the resume, the level stays paused and the saved time scale is kept
    // for a later one.
    if (!replay_.Live(Replay::Input::Resume)) return;
    Time::SetTimeScale(prePauseTimeScale_);
    paused_ = false;
    pauseFallback_ = false;
    engine::Trace::Write("pause", {{"paused", false}});
}

void GameManager::GotoScene(const std::string& scene) {
    using OrvandiLib::Transition::Transition;
    if (Transition::defaultTransitionPrefab || Transition::ST) {
        Transition::Goto(scene, nullptr);
        return;
    }
    // A level started on its own, without the start-up scene, has no transition to go through.
    Log::Info("GameManager: no scene transition in this run; loading \"" + scene + "\" directly");
    engine::SceneManager::LoadScene(scene);
}

void GameManager::RestartClick() {
    // Restarting loads the active scene again, so the level's state is built anew rather than
    // reset field by field. The static currentWorld and currentLevel are not touched here, so the
    // same level comes back.
    GotoScene(engine::SceneManager::activeSceneName());
    Sfx("button press");
}

void GameManager::HomeClick() { GotoScene("MainMenu"); }

void GameManager::PlaySFX(const std::string& sfx) { Sfx(sfx); }

// This and the two loads below go straight to the scene manager, without the transition that
// GotoScene uses when there is one.
void GameManager::LoadDestruction() { engine::SceneManager::LoadScene("DestructionMinigame"); }

void GameManager::LoadFootball() { engine::SceneManager::LoadScene("FootballMinigame"); }

void GameManager::LoadDistance() { engine::SceneManager::LoadScene("DistanceMinigame"); }

// Reflection ---------------------------------------------------------------------------------------------

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    // Authored data and calls by name find the members through these strings, so renaming a member
    // in the code should leave its string as it is.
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
        .Field("fallOutDepth", &GameManager::fallOutDepth)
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
