/*
 * Plays the football, destruction and distance minigames in their real scenes and checks how a
 * result travels from play to the heads-up text, the end popup and the stored record. Load brings
 * up a scene and refreshes the shared level pointer, a test then produces a result, and
 * OpenEndgamePopup or Finish ends the run. The record is kept in PlayerPrefs, while the save file
 * and the save events are watched to show that level progress is left alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "framework/popup/PopupManager.h"
#include "game/level/EndgamePopup.h"
#include "game/level/GameManager.h"
#include "game/level/Minigame.h"
#include "game/menus/MenuFixture.h"
#include "game/props/BreakableBox.h"
#include "game/vehicle/Car.h"
#include "support/TraceReader.h"

namespace {

// The three minigame scenes of the game, played from the main menu as the player reaches them.
class MinigameTest : public menus_test::MenuTest {
protected:
    // The trace goes into the data_ folder of the base fixture, so the base has to be set up
    // first. It is opened before Boot so that events from booting are recorded as well.
    void SetUp() override {
        MenuTest::SetUp();
        tracePath_ = (data_ / "trace.jsonl").string();
        engine::Trace::Open(tracePath_);
        Boot();
    }
    void TearDown() override {
        // Closed before the base teardown, since the open file lies in the base fixture's folder.
        engine::Trace::Close();
        MenuTest::TearDown();
    }

    // Runs one frame after loading before it looks up the GameManager. It also replaces level, so
    // pointers taken from an earlier Load are stale afterwards. Returns null when the scene has no
    // GameManager or that object carries no Minigame, which callers check before going on.
    Minigame* Load(const std::string& scene) {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow(scene));
        Frame();
        level = GameManager::Instance.get();
        return level ? level->GetComponent<Minigame>() : nullptr;
    }
    std::vector<nlohmann::json> TraceEvents(const std::string& event) const {
        return testsupport::ReadTraceEvents(tracePath_, event);
    }
    // Looks before each frame, for up to 120 frames, and returns null if no end popup shows up.
    // The cast passes over a popup of another type. A popup still loaded from an earlier run would
    // be returned at once, so it has to be closed first.
    static EndgamePopup* WaitForEndgame() {
        auto* popups = OrvandiLib::Popup::PopupManager::Instance.get();
        for (int i = 0; i < 120; ++i) {
            if (auto* p = dynamic_cast<EndgamePopup*>(popups->LoadedPopup.get())) return p;
            Frame();
        }
        return nullptr;
    }
    // A file that cannot be opened gives an empty string, so comparing before and after also works
    // when nothing has been saved yet.
    std::string ReadSave() const {
        std::ifstream in(data_ / "save.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Moves the ball into the net; the goal counts on the next frame and the ball is put back.
    static void ScoreGoal(Minigame& m) {
        // A failed ASSERT leaves only this helper, not the test that called it, which is also why
        // the function returns void.
        ASSERT_TRUE(m.ball);
        m.ball->SetPosition((m.goalMin + m.goalMax) * 0.5f);
        Frame();
    }

    GameManager* level = nullptr;
    std::string tracePath_;
};

TEST_F(MinigameTest, EachCountsItsOwnResultShowsItAndEndsWithItUnderItsName) {
    struct Case {
        const char* scene;
        const char* title;
        const char* shown;  // the heads-up text once the result is made
        // A value of -1 marks a result that cannot be known beforehand; the loop then works out
        // the number and the text from where the car ended up.
        int result;
        std::function<void(Minigame&)> play;
    };
    const Case cases[] = {
        {"FootballMinigame", "FUTEBOL", "Gols: 2", 2,
         [](Minigame& m) {
             const engine::Vector2 start = m.ball->position();
             ScoreGoal(m);
             EXPECT_LT((m.ball->position() - start).magnitude(), 0.5f) << "the ball goes back after a goal";
             ScoreGoal(m);
         }},
        {"DestructionMinigame", "DESTRUIÇÃO", "<size=30>Caixas:</size> 3", 3,
         [](Minigame&) {
             auto boxes = engine::FindObjectsOfType<BreakableBox>();
             ASSERT_GE(boxes.size(), 3u);
             // The crates are destroyed directly, without the car hitting them, and still have to
             // be counted.
             for (int i = 0; i < 3; ++i) engine::Destroy(boxes[static_cast<size_t>(i)]->gameObject());
             Frame();
             Frame();
         }},
        {"DistanceMinigame", "DISTÂNCIA", "", -1,
         [](Minigame&) {
             // Driven for real: eight seconds of the right pedal after the intro.
             GameManager* gm = GameManager::Instance.get();
             gm->StartGame();
             gm->AccelerateDown();
             Frames(480);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Minigame* m = Load(c.scene);
        ASSERT_NE(m, nullptr);
        // Read before the run is played, as the distance is measured from here.
        const float startX = level->car->chassi->position().x;
        EXPECT_EQ(m->result(), 0);
        c.play(*m);
        int expected = c.result;
        std::string shown = c.shown;
        if (expected < 0) {
            // Whole metres from the start to the furthest point; the car has not rolled back since.
            expected = static_cast<int>(level->car->chassi->position().x - startX);
            EXPECT_GT(expected, 30) << "eight seconds of driving";
            EXPECT_NEAR(m->result(), expected, 1);
            expected = m->result();
            shown = std::to_string(expected) + " m";
        }
        EXPECT_EQ(m->result(), expected);
        ASSERT_TRUE(m->resultText);
        EXPECT_EQ(m->resultText->text(), shown);

        // Taken just before the popup opens, so that only what ending the run writes can make a
        // difference.
        const std::string saveBefore = ReadSave();
        const size_t savesBefore = TraceEvents("save").size();
        level->OpenEndgamePopup(level->medalCount());
        EndgamePopup* popup = WaitForEndgame();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->levelText);
        // This is the first finished run of the minigame in this test, so the record shown equals
        // the result, for example "FUTEBOL <size=26>Recorde: 2</size>". Only the distance carries
        // a unit.
        EXPECT_EQ(popup->levelText->text(), std::string(c.title) + " <size=26>Recorde: " + std::to_string(expected) +
                                                (c.result < 0 ? " m" : "") + "</size>");
        EXPECT_EQ(popup->score(), expected);
        EXPECT_EQ(popup->medal(), GameManager::CountMedals(level->scores, static_cast<float>(expected)));
        // The default of -1 tells a missing record from a stored zero.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(m->PrefsKey(), -1), expected);
        EXPECT_EQ(TraceEvents("save").size(), savesBefore) << "a minigame writes no level progress";
        EXPECT_EQ(ReadSave(), saveBefore);
        popup->ClosePopup();
        // Gives the popup time to go away; otherwise the next round's WaitForEndgame could pick up
        // this one.
        Frames(30);
    }
}

TEST_F(MinigameTest, TheBestResultIsKeptAndAWorseOneDoesNotReplaceIt) {
    Minigame* m = Load("FootballMinigame");
    ASSERT_NE(m, nullptr);
    ScoreGoal(*m);
    EXPECT_EQ(m->Finish(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(m->PrefsKey()), 1);

    // Plants a better record than the run below can reach, then loads the scene again so that the
    // minigame starts out with it.
    engine::PlayerPrefs::SetInt(m->PrefsKey(), 5);
    m = Load("FootballMinigame");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->best(), 5);
    EXPECT_EQ(m->resultText->text(), "Gols: 0");
    EXPECT_EQ(m->PopupTitle(), "FUTEBOL <size=26>Recorde: 5</size>");
    ScoreGoal(*m);
    // Finish returns the result of this run, 1, and not the record of 5 that stays stored.
    EXPECT_EQ(m->Finish(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(m->PrefsKey()), 5);
    EXPECT_EQ(m->best(), 5);
}

TEST_F(MinigameTest, TheMedalsFollowTheCountNotTheStuntPoints) {
    Minigame* m = Load("FootballMinigame");
    ASSERT_NE(m, nullptr);
    level->RegisterScore(5000.0f, "t");
    Frame();
    EXPECT_EQ(level->medalCount(), 0) << "stunt points win no goal medal";
    ScoreGoal(*m);
    Frame();
    EXPECT_EQ(level->medalCount(), GameManager::CountMedals(level->scores, 1.0f));
    // Keeps the comparison above from passing with zero on both sides: a single goal must reach
    // the lowest threshold.
    EXPECT_GE(level->medalCount(), 1);
}

TEST_F(MinigameTest, NextFromAMinigameGoesHome) {
    Load("DestructionMinigame");
    ASSERT_NE(level, nullptr);
    level->OpenEndgamePopup(0);
    EndgamePopup* popup = WaitForEndgame();
    ASSERT_NE(popup, nullptr);
    popup->NextClicked();
    // Leaving takes a number of frames, so this waits for the menu but gives up after 600, and the
    // check below then reports the scene it is stuck in.
    for (int i = 0; i < 600 && Active() != "MainMenu"; ++i) Frame();
    EXPECT_EQ(Active(), "MainMenu");
}

}  // namespace
