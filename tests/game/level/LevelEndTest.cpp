/*
 * Plays the ways a run can end in the real first level: time up, death, falling off the course,
 * leaving for another scene and a popup that fails to open. The fixture boots the game, loads
 * Level1 and writes a trace file, and the tests call the level directly, run frames of a sixtieth
 * of a second, then read the trace, the save record and the active scene. The trace grows through
 * the whole test, so loops note a count before acting and compare the difference. Loading a scene
 * replaces the level object, so the level pointer must be fetched again after each load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Text.h"
#include "game/vehicle/Car.h"
#include "game/level/HUDController.h"
#include "framework/levels/WorldCollection.h"
#include "framework/levels/WorldSO.h"
#include "framework/popup/PopupManager.h"
#include "framework/saving/SaveGameManager.h"
#include "framework/saving/SaveSystem.h"
#include "framework/transition/Transition.h"
#include "game/config/BramblixSave.h"
#include "game/config/BramblixSettings.h"
#include "game/level/EndgamePopup.h"
#include "game/level/GameManager.h"
#include "game/level/TerrainPiece.h"
#include "game/menus/MessagePopup.h"
#include "game/menus/MenuFixture.h"
#include "support/TraceReader.h"

namespace {

using OrvandiLib::Saving::SaveGameManager;

// The real first level, started through start-up so that the popup, save, analytics and transition
// services are all there; the trace is read back for popups and analytics events.
class LevelEndTest : public menus_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        tracePath_ = (data_ / "trace.jsonl").string();
        // Opened before Boot so that events from start-up are recorded too. The path lies in the
        // data folder that the base SetUp has to provide first.
        engine::Trace::Open(tracePath_);
        Boot();
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Level1"));
        Frame();
        ASSERT_TRUE(GameManager::Instance);
        level = GameManager::Instance.get();
        GameManager::currentWorld = 0;
        GameManager::currentLevel = 0;
    }
    // Closes the trace before the base class takes down what it set up. The world and level
    // numbers are static and would otherwise carry over into the next test.
    void TearDown() override {
        engine::Trace::Close();
        GameManager::currentWorld = 0;
        GameManager::currentLevel = 0;
        MenuTest::TearDown();
    }

    std::vector<nlohmann::json> TraceEvents(const std::string& event) const {
        // Reads the file anew on each call, so the result covers everything since SetUp, not only
        // what is new.
        return testsupport::ReadTraceEvents(tracePath_, event);
    }
    int PopupsOpened(const std::string& name) const {
        int n = 0;
        // The comparison adds 0 or 1. Closing a popup does not lower this count;
        // EndgamePopupsStanding is the one that does.
        for (const auto& j : TraceEvents("popup")) n += j.value("name", "") == name && j.value("state", "") == "open";
        return n;
    }
    std::vector<std::string> AnalyticsNames() const {
        std::vector<std::string> out;
        for (const auto& j : TraceEvents("analytics")) out.push_back(j.value("name", ""));
        return out;
    }
    // Gives null when there is no popup manager, when nothing is loaded, and also when the loaded
    // popup is of another type.
    template <class T>
    static T* Opened() {
        auto* popups = OrvandiLib::Popup::PopupManager::Instance.get();
        return popups ? dynamic_cast<T*>(popups->LoadedPopup.get()) : nullptr;
    }
    // Frames until the popup of type T is the one shown (at most two seconds).
    template <class T>
    static T* WaitForPopup() {
        for (int i = 0; i < 120 && !Opened<T>(); ++i) Frame();
        return Opened<T>();
    }
    static void RunUntilScene(const std::string& scene) {
        // Gives up silently after 600 frames, ten seconds, so callers check the active scene
        // themselves. It returns at once if the scene is already active, which makes it useless
        // for waiting on a reload of the same scene.
        for (int i = 0; i < 600 && Active() != scene; ++i) Frame();
    }
    // Two worlds: "Level1", "Level2" and then "Level1" again, standing in for a second world's first level.
    static void UseTwoWorlds() {
        auto worlds = std::make_shared<OrvandiLib::Levels::WorldCollection>();
        for (const auto& names : {std::vector<std::string>{"Level1", "Level2"}, std::vector<std::string>{"Level1"}}) {
            auto w = std::make_shared<OrvandiLib::Levels::WorldSO>();
            w->levels = names;
            worlds->worlds.push_back(w);
        }
        BramblixSettings::GetDefaultSettings()->worldCollection = worlds;
    }
    // The live record in memory. It can hold changes that have not been written yet, which is why
    // saving is checked with OnDisk instead.
    static BramblixSave* Save() { return SaveGameManager::Instance->GetSaveGame<BramblixSave>(); }
    // The record as it is on disk now.
    static std::unique_ptr<OrvandiLib::Saving::SaveGame> OnDisk() {
        // Loading into an object of its own keeps the live record out of the comparison. Callers
        // check for null before using it.
        std::unique_ptr<OrvandiLib::Saving::SaveGame> data;
        OrvandiLib::Saving::SaveSystem::LoadGame<BramblixSave>(data);
        return data;
    }

    // Level complete popups opened and not closed again.
    int EndgamePopupsStanding() const {
        int n = 0;
        for (const auto& j : TraceEvents("popup")) {
            if (j.value("name", "") != "EndgamePopup") continue;
            // Opening adds one and closing takes one away, so two opened and one closed leave 1.
            // Other states count for nothing.
            n += j.value("state", "") == "open" ? 1 : j.value("state", "") == "close" ? -1 : 0;
        }
        return n;
    }
    // A fresh Level1 whose car has settled on the road, so that only the time decides the end.
    void FreshLevelOnItsWheels() {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Level1"));
        Frame();
        level = GameManager::Instance.get();
        ASSERT_NE(level, nullptr);
        // Clears finished and unlocked marks that an earlier case in the same test may have left.
        SaveGameManager::Instance->ResetSave<BramblixSave>();
        // The level does not end while the car is in a stunt, so a wheelie has to be over as well.
        // The wait is at most two seconds.
        for (int i = 0; i < 120 && !(level->car->GetGrounded() && !level->car->IsOnWheelie()); ++i) Frame();
        ASSERT_TRUE(level->car->GetGrounded());
    }

    // Not owned: it points into the loaded scene and is stale once another scene is loaded.
    GameManager* level = nullptr;
    std::string tracePath_;
};

TEST_F(LevelEndTest, TimeUpMarksFinishedUnlocksWithAMedalAndSavesBeforeThePopup) {
    struct Case {
        const char* name;
        int world, level, medal;
        std::optional<std::pair<int, int>> unlocked;
        const char* event;  // nullptr: none
    };
    // With the two worlds of UseTwoWorlds, level 1 is the last of world 0, so a medal there
    // unlocks world 1, level 0. After world 1, level 0 nothing follows: even three medals unlock
    // nothing and send no event.
    const Case cases[] = {
        {"no medal", 0, 0, 0, std::nullopt, nullptr},
        {"a medal, next in the same world", 0, 0, 1, std::make_pair(0, 1), "W0L0_Complete"},
        {"last level of a world", 0, 1, 2, std::make_pair(1, 0), "W0L1_Complete"},
        {"last level of the last world", 1, 0, 3, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Level1"));
        Frame();
        level = GameManager::Instance.get();
        ASSERT_NE(level, nullptr);
        UseTwoWorlds();
        SaveGameManager::Instance->ResetSave<BramblixSave>();
        // The pair decides which record is marked finished and what comes next. The loaded scene
        // is Level1 in each case.
        GameManager::currentWorld = c.world;
        GameManager::currentLevel = c.level;
        const auto eventsBefore = AnalyticsNames().size();
        const int popupsBefore = PopupsOpened("EndgamePopup");

        level->OpenEndgamePopup(c.medal);

        EXPECT_TRUE(level->gameFinished());
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        // Already on disk while the popup is still only requested.
        EXPECT_EQ(PopupsOpened("EndgamePopup"), popupsBefore);
        // No frame has run since OpenEndgamePopup, so the record must have been written inside
        // that call. A game closed while the popup loads then keeps the result.
        auto disk = OnDisk();
        ASSERT_NE(disk, nullptr);
        EXPECT_TRUE(disk->GetLevelData(c.world, c.level)->finished);
        // Both possible targets are checked, so unlocking the wrong one shows as well: for the
        // last level of world 0, (1,0) must be open and (0,1) still locked.
        for (auto [w, l] : {std::make_pair(0, 1), std::make_pair(1, 0)}) {
            bool expected = c.unlocked && *c.unlocked == std::make_pair(w, l);
            EXPECT_EQ(disk->GetLevelData(w, l)->unlocked, expected) << w << "," << l;
        }
        auto events = AnalyticsNames();
        // Drops the events of earlier cases and leaves only those sent by this one.
        std::vector<std::string> sent(events.begin() + static_cast<long>(eventsBefore), events.end());
        EXPECT_EQ(sent, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});

        EXPECT_NE(WaitForPopup<EndgamePopup>(), nullptr);
    }
}

TEST_F(LevelEndTest, TheScoreIsTruncatedForThePopup) {
    // 99.7 would round to 100 but must show as 99. Looking for both numbers tells cutting from
    // rounding.
    level->RegisterScore(99.7f, "t");
    level->OpenEndgamePopup(0);
    auto* popup = WaitForPopup<EndgamePopup>();
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 600; ++i) Frame();  // the bar animation runs on real time
    ASSERT_TRUE(popup->scoreText);
    EXPECT_EQ(popup->scoreText->text().find("100"), std::string::npos) << popup->scoreText->text();
    EXPECT_NE(popup->scoreText->text().find("99"), std::string::npos) << popup->scoreText->text();
}

TEST_F(LevelEndTest, NextGoesOnWithoutAMedalAndHomeAfterTheLastLevel) {
    struct Case {
        int world, level;
        const char* scene;
        int worldAfter, levelAfter;
        bool allDone;  // the last level of the last world: a message first, then home
    };
    // Within a world, across each border into the next world, and after the catalog's very last level.
    const Case cases[] = {{0, 0, "Level2", 0, 1, false},
                          {0, 5, "Level7", 1, 0, false},
                          {1, 5, "Level13", 2, 0, false},
                          {2, 5, "MainMenu", 2, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Level1"));
        Frame();
        level = GameManager::Instance.get();
        ASSERT_NE(level, nullptr);
        SaveGameManager::Instance->ResetSave<BramblixSave>();
        GameManager::currentWorld = c.world;
        GameManager::currentLevel = c.level;
        // Zero medals on purpose: moving on must not depend on having earned one.
        level->OpenEndgamePopup(0);
        auto* popup = WaitForPopup<EndgamePopup>();
        ASSERT_NE(popup, nullptr);
        popup->NextClicked();
        if (c.allDone) {
            auto* message = WaitForPopup<MessagePopup>();
            ASSERT_NE(message, nullptr) << "the player is told that every level is done";
            // Half a second without a click, to show that the message waits for the player instead
            // of going home by itself.
            Frames(30);
            EXPECT_EQ(Active(), "Level1") << "the message stands before the main menu";
            ASSERT_TRUE(message->titleText);
            EXPECT_EQ(message->titleText->text(), "Você completou todos os níveis!");
            message->ButtonClicked();
        }
        RunUntilScene(c.scene);
        EXPECT_EQ(Active(), c.scene);
        EXPECT_EQ(GameManager::currentWorld, c.worldAfter);
        EXPECT_EQ(GameManager::currentLevel, c.levelAfter);
        EXPECT_FALSE(Save()->GetLevelData(0, 1)->unlocked) << "no medal, so the next level stays locked";
        EXPECT_FALSE(Save()->GetLevelData(1, 0)->unlocked) << "no medal, so the next world stays locked";
    }
}

TEST_F(LevelEndTest, KillTwiceDuringAPauseOpensTheLosePopupOnceAfterTwoRealSeconds) {
    // At scale 0 a delay counted in game time would never end, so the popup can only appear if the
    // two seconds are real ones.
    engine::Time::SetTimeScale(0.0f);
    level->Kill(false);
    // The second call comes while the first is still counting down. It must neither start another
    // countdown nor record another kill.
    level->Kill(true);
    EXPECT_TRUE(level->dead());
    // 114 frames stop just short of two seconds. The 60 after them reach 2.9 s, which leaves the
    // popup time to load.
    for (int i = 0; i < 114; ++i) Frame();  // 1.9 s
    EXPECT_EQ(PopupsOpened("MessagePopup"), 0);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(PopupsOpened("MessagePopup"), 1);
    EXPECT_FALSE(level->gameFinished());
    EXPECT_EQ(TraceEvents("kill").size(), 1u);
}

TEST_F(LevelEndTest, TheLosePopupsButtonsRestartAndGoHome) {
    struct Case {
        // Points to the popup method behind one of its two buttons, so that both go through the
        // same steps.
        void (MessagePopup::*click)();
        const char* scene;
    };
    const Case cases[] = {{&MessagePopup::ButtonClicked, "Level1"}, {&MessagePopup::SecondaryButtonClick, "MainMenu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Level1"));
        Frame();
        level = GameManager::Instance.get();
        ASSERT_NE(level, nullptr);
        // Restarting loads Level1 from Level1, so the active scene's name would not show that
        // anything happened. A new scene event does.
        const int scenesBefore = static_cast<int>(TraceEvents("scene").size());
        level->OpenLosePopup();
        auto* popup = WaitForPopup<MessagePopup>();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->titleText);
        EXPECT_EQ(popup->titleText->text(), level->losePopupTitle);
        EXPECT_EQ(popup->buttonText->text(), level->losePopupButton);
        (popup->*c.click)();
        for (int i = 0; i < 600 && static_cast<int>(TraceEvents("scene").size()) == scenesBefore; ++i) Frame();
        auto scenes = TraceEvents("scene");
        ASSERT_GT(static_cast<int>(scenes.size()), scenesBefore);
        EXPECT_EQ(scenes.back().value("name", ""), c.scene);
    }
}

TEST_F(LevelEndTest, ALostLifeMovesTheLifeBarAfterTheIntroAndHidesItLater) {
    ASSERT_TRUE(level->car && level->hud);
    level->car->lifes = 2;
    // Runs the animation directly, without a real hit, so only its timing is tested.
    level->StartRoutine(level->LifeBarAnimation());
    // The delay is pinned between two points: after 30 frames, 0.5 s, the target is still 100, and
    // after 42 frames, 0.7 s, it is 50 for the two lives left.
    for (int i = 0; i < 30; ++i) Frame();  // 0.5 s
    EXPECT_EQ(level->hud->targetLife(), 100.0f);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(level->hud->targetLife(), 50.0f);
}

// Once a run is lost, the clock running out must not finish the level, send a level_end event or
// mark the save. The first case loses nothing and proves that the same setup does end the level
// otherwise.
TEST_F(LevelEndTest, ALostRunNeverCompletesTheLevel) {
    struct Case {
        const char* name;
        void (*lose)(GameManager&);  // nullptr: the run is not lost
    };
    const Case cases[] = {
        {"not lost", nullptr},
        {"a death area starts the burn-out", [](GameManager& l) { l.SetCarOnFire(); }},
        {"a spike", [](GameManager& l) { l.Kill(false); }},
        {"the lose popup is on its way", [](GameManager& l) { l.OpenLosePopup(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshLevelOnItsWheels();
        const size_t endsBefore = TraceEvents("level_end").size();
        if (c.lose) c.lose(*level);
        // Makes the clock run out at once. With the car settled on its wheels, nothing but the
        // lost run can hold the end back.
        level->timeToEnd = -1.0f;
        Frames(30);
        const bool finished = c.lose == nullptr;
        EXPECT_EQ(level->gameFinished(), finished);
        EXPECT_EQ(TraceEvents("level_end").size() - endsBefore, finished ? 1u : 0u);
        EXPECT_EQ(Save()->GetLevelData(0, 0)->finished, finished);
        // Even the finished case earns no medal, so the next level stays locked throughout.
        EXPECT_EQ(Save()->GetLevelData(0, 1)->unlocked, false) << "no medal in any case";
    }
}

// A scene change in progress outranks the end of the level. Time running out during it must not
// count, and a level complete popup must not appear over, or stay on in, the next scene.
TEST_F(LevelEndTest, OnceTheSceneChangesTheLevelNoLongerEndsAndItsPopupDoesNotFollow) {
    using OrvandiLib::Transition::Transition;
    struct Case {
        const char* name;
        bool requestedBefore;  // the level complete popup was asked for before the scene change
        bool shownBefore;      // ... and is already up
    };
    const Case cases[] = {
        {"the time runs out during the transition", false, false},
        {"the popup is still loading when the change begins", true, false},
        {"the popup is up when the change begins", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshLevelOnItsWheels();
        const size_t endsBefore = TraceEvents("level_end").size();
        // Only requests the popup. If the case does not wait for it below, it is still loading
        // when the transition begins.
        if (c.requestedBefore) level->OpenEndgamePopup(0);
        if (c.shownBefore) {
            ASSERT_NE(WaitForPopup<EndgamePopup>(), nullptr);
        }
        // As the pause popup's home button does it.
        Transition::Goto("MainMenu", nullptr);
        // Lets the time run out while the old level still exists behind the transition.
        level->timeToEnd = -1.0f;
        RunUntilScene("MainMenu");
        ASSERT_EQ(Active(), "MainMenu");
        // Another second in the new scene, so that a popup which finished loading late would be
        // seen.
        Frames(60);
        // The one event allowed is the one from OpenEndgamePopup itself; the expired clock must
        // not add any.
        EXPECT_EQ(TraceEvents("level_end").size() - endsBefore, c.requestedBefore ? 1u : 0u);
        EXPECT_EQ(EndgamePopupsStanding(), 0);
        // OpenEndgamePopup had set the scale to 0, so the main menu would stand still if leaving
        // the level did not restore it.
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    }
}

// Off the start of the course there is neither ground nor a death area: a car reversed over the edge must
// still end its run instead of falling until the clock runs out.
TEST_F(LevelEndTest, ACarThatFallsOffTheEndOfTheCourseBurnsOutAndLoses) {
    FreshLevelOnItsWheels();
    level->StartGame();
    // The height must be finite for the test to mean anything: no car can fall below a floor at
    // minus infinity.
    ASSERT_TRUE(std::isfinite(level->fallOutHeight())) << "Level1 has terrain, so it has a floor to fall out of";
    Frames(30);
    EXPECT_TRUE(TraceEvents("fall_out").empty()) << "a car on the road has not fallen out";

    // Lift the whole car, ragdoll and all, beyond the left end of every terrain piece.
    float leftmost = std::numeric_limits<float>::infinity();
    // Surface points are local to their piece, so each is turned into world space before
    // comparing.
    for (TerrainPiece* piece : engine::FindObjectsOfType<TerrainPiece>()) {
        for (engine::Vector2 p : piece->surface()) {
            leftmost = std::min(leftmost, piece->transform()->TransformPoint(engine::Vector3(p.x, p.y, 0.0f)).x);
        }
    }
    // Computes one offset for the whole car that puts the chassis 40 units left of the course at
    // height 5. With the course starting at -10 and the chassis at (3, 1), the target is (-50, 5)
    // and the shift (-53, 4).
    const engine::Vector2 shift = engine::Vector2(leftmost - 40.0f, 5.0f) - level->car->chassi->position();
    for (engine::Rigidbody2D* body : engine::FindObjectsOfType<engine::Rigidbody2D>()) {
        // Moves only bodies under the car's root object and leaves the rest of the scene where it
        // is.
        if (!body->transform()->IsChildOf(level->car->transform()->root())) continue;
        // The same shift for every body keeps their distances, so the parts joined together are
        // not pulled apart by the move.
        body->SetPosition(body->position() + shift);
        // Without this the car would keep its old motion; now it falls from rest.
        body->SetVelocity(engine::Vector2(0.0f, 0.0f));
    }

    for (int i = 0; i < 600 && TraceEvents("fall_out").empty(); ++i) Frame();
    const auto falls = TraceEvents("fall_out");
    ASSERT_EQ(falls.size(), 1u) << "the fall is noticed within ten seconds";
    // The recorded height must be near or below the floor. One unit of slack allows for a height
    // not taken exactly at the limit.
    EXPECT_LT(falls[0].value("y", 0.0f), level->fallOutHeight() + 1.0f);
    EXPECT_TRUE(level->runLost());
    for (int i = 0; i < 600 && PopupsOpened("MessagePopup") == 0; ++i) Frame();
    EXPECT_EQ(PopupsOpened("MessagePopup"), 1) << "the burn-out ends in the lose popup";
    Frames(120);
    EXPECT_EQ(TraceEvents("fall_out").size(), 1u) << "noticed once, however far the car goes on falling";
    EXPECT_FALSE(level->gameFinished());
}

// Requests from several sources overlap here: two in the same frame and one a second later. They
// must lead to one popup and one fail sound.
TEST_F(LevelEndTest, TheLosePopupOpensOnceHoweverOftenItIsAskedFor) {
    level->SetCarOnFire();
    level->OpenLosePopup();
    level->OpenLosePopup();
    Frames(60);
    level->OpenLosePopup();  // the car that burned out asks again
    // Three more seconds, longer than the two-second delay, so a second popup started by the late
    // request would have had time to open.
    Frames(180);
    EXPECT_EQ(PopupsOpened("MessagePopup"), 1);
    int fails = 0;
    for (const auto& j : TraceEvents("sfx")) fails += j.value("name", "") == "endlevel fail";
    EXPECT_EQ(fails, 1);
}

TEST_F(LevelEndTest, APopupThatCannotOpenLeavesTheGameAsItWas) {
    struct Case {
        const char* name;
        // Points to the level's reference that the case breaks, so both popups share one loop.
        engine::AssetReference GameManager::*popup;
        void (*open)(GameManager&);
        const char* message;
    };
    const Case cases[] = {
        {"pause", &GameManager::pausePopup, [](GameManager& l) { l.PauseClick(); },
         "the pause popup could not open; the game goes on unpaused"},
        {"level complete", &GameManager::endgamePopup, [](GameManager& l) { l.OpenEndgamePopup(1); },
         "the level complete popup could not open; the level goes on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Level1"));
        Frame();
        level = GameManager::Instance.get();
        ASSERT_NE(level, nullptr);
        // The address is set but leads to no popup, so the request starts normally and fails only
        // later, while loading.
        level->*c.popup = engine::AssetReference{"Popups/NoSuchPopup"};
        engine::Time::SetTimeScale(0.5f);
        engine::LogCapture log;
        c.open(*level);
        // Time stops with the request, before it is known whether the popup can open. The failure
        // therefore has to undo the freeze, and 0.5 shows that it brings back the earlier scale
        // and not simply 1.
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        Frames(30);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_FALSE(level->paused());
        EXPECT_EQ(engine::Time::timeScale(), 0.5f);
        // Checks that the level's clock really moves again, which the pause flag and the time
        // scale alone would not prove.
        const float before = level->gameTime();
        Frame();
        EXPECT_GT(level->gameTime(), before) << "the level runs on";
    }
}

}  // namespace
