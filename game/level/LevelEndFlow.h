#pragma once
#include <limits>
#include <string>

#include "engine/object/Ref.h"
#include "engine/routine/Routine.h"

class GameManager;
class Minigame;
class PopupWindow;

// How a level run ends. Lost: the car burns out, a spike kills it or the last life goes, and the lose
// popup opens once. Finished: the time is up, the progress is saved, the next level may unlock and the
// level complete popup offers restart, home and next. A lost run is never finished, and once a scene change
// has begun neither happens any more. Also the life bar shown when a life is lost. Part of GameManager.
class LevelEndFlow {
public:
    explicit LevelEndFlow(GameManager& level) : level_(level) {}

    // Loads the popups' templates and art at level start, so their first opening does not stall a frame.
    void PreloadPopups();
    void Kill(bool explode);
    void OpenLosePopup();
    void OpenEndgamePopup(int medal);
    // The next level in catalog order; after the last level of the last world, a message that every level
    // is done, then the main menu.
    void NextLevelClick();
    void SetCarOnFire();
    void EnableBubbles();
    // A car that drops below the level's lowest ground burns out as in a pit: off the course's ends there is
    // no death area, and without this a car would fall until the clock runs out. The height is found once at
    // level start from the terrain; a level without terrain has none.
    void FindFallOutHeight();
    void CheckFallOut();
    float fallOutHeight() const { return fallOutHeight_; }
    engine::Routine LifeBarAnimation();
    // The last life went: no more scoring or input, and the run can no longer be finished.
    void SetDead();
    // The level goes: its level complete popup does not stay over the next scene.
    void OnLevelDestroyed();

    // The time-up check may finish the level.
    bool CanFinish() const;
    bool dead() const { return dead_; }
    bool gameFinished() const { return gameFinished_; }
    bool runLost() const { return runLost_; }

    static constexpr const char* kAllDonePopup = "Popups/Message";
    static constexpr const char* kAllDoneTitle = "Você completou todos os níveis!";
    static constexpr const char* kAllDoneButton = "Início";

private:
    engine::Routine LoseAfterDelay();
    void OpenMinigameResult(Minigame& minigame);
    // title: a minigame's name for the popup, empty for a level of the catalog.
    void OpenResultPopup(int score, int medal, const std::string& title);
    void AllLevelsDone();

    GameManager& level_;
    bool dead_ = false;
    bool gameFinished_ = false;
    // The run is lost (burning, killed, or the lose popup asked for); it can no longer be finished.
    bool runLost_ = false;
    bool losePopupAsked_ = false;
    float preEndgameTimeScale_ = 1.0f;
    float fallOutHeight_ = -std::numeric_limits<float>::infinity();
    engine::Ref<PopupWindow> endgameWindow_;
};
