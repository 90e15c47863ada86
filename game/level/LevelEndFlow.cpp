/*
 * Carries a run from its ending to a popup or the next scene. A loss sets runLost_, and finishing
 * refuses to start from then on; finishing sets gameFinished_, stops time, writes the progress and
 * then requests the result popup. Popups arrive through callbacks, so these hold a Ref to the
 * level and test it before acting, because the level may be gone by then. Leaving() is tested
 * again after the lose delay and when the result popup arrives, since a scene change can begin in
 * between.
 */
#include "game/level/LevelEndFlow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/Runtime.h"
#include "framework/audio/SoundManager.h"
#include "framework/levels/WorldCollection.h"
#include "framework/popup/PopupManager.h"
#include "framework/saving/SaveGameManager.h"
#include "game/config/BramblixSave.h"
#include "game/config/BramblixSettings.h"
#include "game/level/EndgamePopup.h"
#include "game/level/GameManager.h"
#include "game/level/HUDController.h"
#include "game/level/LevelFormat.h"
#include "game/level/Minigame.h"
#include "game/level/TerrainPiece.h"
#include "game/menus/MessagePopup.h"
#include "game/vehicle/Car.h"

using engine::Log;
using engine::Time;

namespace {

void Sfx(const std::string& name) { OrvandiLib::Audio::SoundManager::PlaySFX(name); }

}  // namespace

// False from the first OpenEndgamePopup that gets past its guard, because that call sets
// gameFinished_ before anything else.
bool LevelEndFlow::CanFinish() const { return !gameFinished_ && !runLost_ && !level_.Leaving(); }

// Only marks the state and opens no popup. dead_ makes a later Kill return at once; runLost_
// blocks CanFinish, OpenEndgamePopup and CheckFallOut.
void LevelEndFlow::SetDead() {
    dead_ = true;
    runLost_ = true;
}

void LevelEndFlow::Kill(bool explode) {
    if (dead_ || level_.Leaving()) return;
    // Marked before the delay starts: a second hit during the two seconds stops at the guard above
    // and starts no second routine.
    SetDead();
    engine::Trace::Write("kill", {{"explode", explode}});
    if (explode && level_.car) level_.car->Explode();
    level_.StartRoutine(LoseAfterDelay());
}

engine::Routine LevelEndFlow::LoseAfterDelay() {
    // Real time: a paused level still shows the lose popup.
    co_await engine::WaitForSecondsRealtime{2.0f};
    // Checks Leaving() once more, as the player may have left the level during the wait.
    OpenLosePopup();
}

void LevelEndFlow::PreloadPopups() {
    // A bad reference is reported when the popup is asked for; the preload itself stays quiet.
    if (level_.endgamePopup.RuntimeKeyIsValid()) engine::Addressables::PreloadAsync(level_.endgamePopup);
    if (level_.losePopup.RuntimeKeyIsValid()) engine::Addressables::PreloadAsync(level_.losePopup);
}

void LevelEndFlow::OpenLosePopup() {
    // Asked for by every path to a lost run (a spike during a burn-out asks twice); shown once.
    if (losePopupAsked_ || level_.Leaving()) return;
    // Set before the popup is requested, so a second call returns above even while the first popup
    // is still loading. An attempt that fails is not repeated either.
    losePopupAsked_ = true;
    // Covers a caller that comes here without having passed through Kill or SetCarOnFire.
    runLost_ = true;
    auto* popups = OrvandiLib::Popup::PopupManager::Instance.get();
    if (!popups) {
        Log::Error("GameManager: no popup manager in this run; the lose popup cannot open");
    } else {
        // The lambdas below outlive this call. The Ref reads as null once the level is destroyed,
        // where a captured this would dangle.
        engine::Ref<GameManager> self(&level_);
        popups->OpenPopup(level_.losePopup, 50, [self](PopupWindow* popup) {
            auto* message = dynamic_cast<MessagePopup*>(popup);
            if (!message) {
                Log::Error("GameManager: the lose popup is not a MessagePopup; its buttons do nothing");
                return;
            }
            if (!self) return;
            // The first callback runs the level's own loseOnClick event, the second goes home.
            // Each tests the level again, because a click can come long after the popup opened.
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
    // Played when the popup is requested, not when it appears, and also when there is no popup
    // manager.
    Sfx("endlevel fail");
}

// Finishes the run in a fixed order: mark it finished, stop time, branch off for a minigame,
// record the result, save, then ask for the popup. The medal argument serves catalog levels; a
// minigame has its medals counted anew from its final result.
void LevelEndFlow::OpenEndgamePopup(int medal) {
    if (runLost_ || level_.Leaving()) {
        Log::Info("GameManager: the run is lost or the scene is changing; the level is not completed");
        return;
    }
    // Set first, so that the time-up check asks only once.
    gameFinished_ = true;
    // Must be read before time is stopped on the next line; otherwise the failure callback in
    // OpenResultPopup would restore 0 and the level would stay frozen.
    preEndgameTimeScale_ = Time::timeScale();
    Time::SetTimeScale(0.0f);
    Sfx("endlevel success");
    // A Minigame component beside the GameManager takes over here, before the replay and the save
    // record are touched.
    if (Minigame* minigame = level_.GetComponent<Minigame>()) {
        OpenMinigameResult(*minigame);
        return;
    }
    // Cut toward zero, not rounded: 1234.9 points are reported as 1234.
    const int score = static_cast<int>(std::trunc(level_.manobraScore()));
    engine::Trace::Write("level_end", {{"medals", medal}, {"score", score}});
    level_.replay_.Finished(score, medal);
    // A replay shows a run again: it earns and unlocks nothing.
    const bool replaying = level_.replay_.playing();

    const int world = GameManager::currentWorld;
    const int levelIndex = GameManager::currentLevel;
    auto settings = BramblixSettings::GetDefaultSettings();
    auto* worlds = settings ? settings->worldCollection.get() : nullptr;
    // During a replay this is null, so save is null too and the writes below are all skipped
    // without the error being logged.
    auto* saves = replaying ? nullptr : OrvandiLib::Saving::SaveGameManager::Instance.get();
    BramblixSave* save = saves ? saves->GetSaveGame<BramblixSave>() : nullptr;
    if (!save) {
        if (!replaying) Log::Error("GameManager: no save record in this run; the level's progress is not saved");
    } else {
        // Only finished is changed; the rest of the record goes back as it was read.
        auto record = save->GetLevelData(world, levelIndex);
        record->finished = true;
        save->SetLevelData(world, levelIndex, record);
    }
    int nw = 0;
    int nl = 0;
    // GetNextLevel fills nw and nl and returns false when no level follows. At least one medal is
    // needed: with medal 0 the level is still marked finished above, but the next one is not
    // unlocked. The completion event shares this condition.
    if (!replaying && worlds && worlds->GetNextLevel(world, levelIndex, nw, nl) && medal >= 1) {
        // World 0, level 2 gives "W0L2_Complete".
        GameManager::SendEventSafely(LevelFormat::EventName("W{0}L{1}_Complete", world, levelIndex));
        if (save) {
            auto next = save->GetLevelData(nw, nl);
            next->unlocked = true;
            save->SetLevelData(nw, nl, next);
        }
    }
    // Written before the popup is requested: a popup that fails to load loses no progress.
    if (saves) saves->SaveGame();
    OpenResultPopup(score, medal, "");
}

// Finish must run before PopupTitle, because it may raise the best result that the title shows:
// with an old best of 5 and a result of 7, the title already says 7.
void LevelEndFlow::OpenMinigameResult(Minigame& minigame) {
    // A minigame is no level of the catalog: its best result goes to the preferences and the save record
    // is left alone.
    const int result = minigame.Finish();
    const int medal = GameManager::CountMedals(level_.scores, static_cast<float>(result));
    engine::Trace::Write("level_end", {{"medals", medal}, {"score", result}, {"minigame", minigame.title}});
    OpenResultPopup(result, medal, minigame.PopupTitle());
}

// Shared by catalog levels and minigames. The first callback wires up the popup when it arrives,
// the second runs when it cannot open.
void LevelEndFlow::OpenResultPopup(int score, int medal, const std::string& title) {
    auto* popups = OrvandiLib::Popup::PopupManager::Instance.get();
    if (!popups) {
        Log::Error("GameManager: no popup manager in this run; the level complete popup cannot open");
        return;
    }
    engine::Ref<GameManager> self(&level_);
    // A copy, so the callback carries its own thresholds along with the score and medal.
    std::vector<float> thresholds = level_.scores;
    const bool minigame = !title.empty();
    popups->OpenPopup(
        level_.endgamePopup, 50,
        [self, score, thresholds, medal, title, minigame](PopupWindow* popup) {
            // Arrived after the scene change began: it must not stand over the next scene.
            if (!self || self->Leaving()) {
                popup->ClosePopup();
                return;
            }
            // Stored before the type check, so that OnLevelDestroyed can close even a popup of the
            // wrong type.
            self->end_.endgameWindow_ = popup;
            auto* endgame = dynamic_cast<EndgamePopup*>(popup);
            if (!endgame) {
                Log::Error("GameManager: the level complete popup is not an EndgamePopup; its buttons do nothing");
                return;
            }
            endgame->SetScore(score, thresholds, medal);
            if (minigame) endgame->SetTitle(title);
            // These handlers run on a later click, so each tests the level again instead of
            // relying on the check above.
            endgame->OnRestart.Add([self] {
                if (self) self->RestartClick();
            });
            endgame->OnHome.Add([self] {
                if (self) self->GotoScene("MainMenu");
            });
            endgame->OnNext.Add([self, minigame] {
                // A minigame has no next level; its row is on the main menu.
                if (self) minigame ? self->GotoScene("MainMenu") : self->NextLevelClick();
            });
        },
        [self] {
            if (!self) return;
            Log::Error("GameManager: the level complete popup could not open; the level goes on");
            // Undoes the stop made in OpenEndgamePopup. gameFinished_ stays true, so CanFinish
            // does not let the level finish a second time.
            Time::SetTimeScale(self->end_.preEndgameTimeScale_);
        });
}

// Has three outcomes: without a catalog the target stays the main menu, a catalog with no further
// level leads to AllLevelsDone, and otherwise the next level's scene is loaded.
void LevelEndFlow::NextLevelClick() {
    std::string target = "MainMenu";
    auto settings = BramblixSettings::GetDefaultSettings();
    auto* worlds = settings ? settings->worldCollection.get() : nullptr;
    int nw = 0;
    int nl = 0;
    if (worlds && !worlds->GetNextLevel(GameManager::currentWorld, GameManager::currentLevel, nw, nl)) {
        AllLevelsDone();
        return;
    }
    if (worlds) {
        const auto& world = worlds->worlds[static_cast<size_t>(nw)];
        if (world && static_cast<size_t>(nl) < world->levels.size()) {
            // Changed only once the catalog entry is known to exist, so a bad entry leaves the
            // current level as it was. OpenEndgamePopup files progress under these two statics, so
            // they must match the scene being loaded.
            GameManager::currentLevel = nl;
            GameManager::currentWorld = nw;
            target = world->levels[static_cast<size_t>(nl)];
        } else {
            Log::Error("GameManager: world " + std::to_string(nw) + " of the world catalog has no level " +
                       std::to_string(nl) + "; going to the main menu");
        }
    }
    level_.GotoScene(target);
}

// Each path through here leads to the main menu: no popup manager, a popup of the wrong type, a
// failed opening, and both callbacks of the message.
void LevelEndFlow::AllLevelsDone() {
    // The last level of the last world: the player hears that the game is done before going home.
    engine::Trace::Write("all_levels_done", {});
    auto* popups = OrvandiLib::Popup::PopupManager::Instance.get();
    if (!popups) {
        level_.GotoScene("MainMenu");
        return;
    }
    engine::Ref<GameManager> self(&level_);
    auto home = [self] {
        if (self) self->GotoScene("MainMenu");
    };
    popups->OpenPopup(
        engine::AssetReference{kAllDonePopup}, 50,
        [self, home](PopupWindow* popup) {
            auto* message = dynamic_cast<MessagePopup*>(popup);
            if (!message) {
                Log::Error("GameManager: the message popup is not a MessagePopup; going to the main menu");
                // Its buttons would have no handlers, so it is closed rather than left standing.
                popup->ClosePopup();
                home();
                return;
            }
            message->SetMessage(kAllDoneTitle, kAllDoneButton, home, home);
        },
        [home] {
            Log::Error("GameManager: the message popup could not open; going to the main menu");
            home();
        });
}

// Leaves dead_ unset, so a spike can still kill a burning car. Both endings then ask for the lose
// popup, and losePopupAsked_ lets only the first through.
void LevelEndFlow::SetCarOnFire() {
    // The burn-out ends in the lose popup, so from here the run can no longer be finished.
    runLost_ = true;
    if (level_.car) level_.car->SetOnFire();
}

// Takes the lowest world-space point of the terrain and goes fallOutDepth below it: lowest ground
// at -12 with a depth of 5 gives -17.
void LevelEndFlow::FindFallOutHeight() {
    float lowest = std::numeric_limits<float>::infinity();
    for (TerrainPiece* piece : engine::FindObjectsOfType<TerrainPiece>()) {
        const engine::Transform* t = piece->transform();
        for (engine::Vector2 p : piece->surface()) {
            // The surface point and the bottom at the same x are both transformed, because a
            // rotated or flipped piece may have either one lower in the world.
            lowest = std::min(lowest, t->TransformPoint(engine::Vector3(p.x, p.y, 0.0f)).y);
            lowest = std::min(lowest, t->TransformPoint(engine::Vector3(p.x, piece->bottom, 0.0f)).y);
        }
    }
    // A negative depth counts as 0, which keeps the limit from rising above the lowest ground.
    // Without terrain the limit is minus infinity, which no car height is below.
    fallOutHeight_ = std::isfinite(lowest) ? lowest - std::max(0.0f, level_.fallOutDepth)
                                           : -std::numeric_limits<float>::infinity();
}

// Triggers once per run, since SetCarOnFire sets runLost_ and the guard then returns. With a limit
// of -17, a chassis at exactly -17 is still in play and one at -17.1 burns.
void LevelEndFlow::CheckFallOut() {
    if (runLost_ || dead_ || level_.Leaving() || !level_.car || !level_.car->chassi) return;
    const float y = level_.car->chassi->position().y;
    if (y >= fallOutHeight_) return;
    engine::Trace::Write("fall_out", {{"y", y}});
    level_.PlaySFX("car falling");
    SetCarOnFire();
}

void LevelEndFlow::EnableBubbles() {
    if (level_.bubblesParticle) level_.bubblesParticle->Play();
}

// Plays the intro, moves the bar after 0.6 seconds and plays the outro 1.6 seconds later. The
// display and car are looked up again after each wait, as they may be gone when the routine
// resumes; the local hud is used only before the first wait.
engine::Routine LevelEndFlow::LifeBarAnimation() {
    HUDController* hud = level_.hud.get();
    if (hud && hud->lifeBarAnimator) hud->lifeBarAnimator->Play("Intro");
    co_await engine::WaitForSeconds{0.6f};
    // 25 per remaining life.
    if (level_.hud && level_.car) level_.hud->SetTargetLife(level_.car->lifes);
    co_await engine::WaitForSeconds{1.6f};
    if (level_.hud && level_.hud->lifeBarAnimator) level_.hud->lifeBarAnimator->Play("Outro");
}

// Covers a popup that has already arrived. One still loading is closed by the callback in
// OpenResultPopup, which finds the level gone.
void LevelEndFlow::OnLevelDestroyed() {
    // Popups outlive the scene; this one's buttons would act on a level that is gone.
    if (PopupWindow* window = endgameWindow_.get(); window && window->IsOpen()) window->ClosePopup();
}
