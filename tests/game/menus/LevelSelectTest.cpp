/*
 * Drives the level select screen as a player would and checks what it shows, logs and leads to. A
 * test boots the game, swaps in a small catalog of worlds, loads the scene, then presses buttons
 * and reads back widgets, sprites and the trace file. The save, the settings catalog, the current
 * world and level and the running transition are shared state, so the order matters: boot first,
 * then change the catalog or save, then load the scene that reads them.
 */
#include "game/menus/LevelSelectManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/levels/WorldCollection.h"
#include "framework/saving/SaveGameManager.h"
#include "framework/ui/HorizontalCaroussel.h"
#include "game/config/BramblixSave.h"
#include "game/config/BramblixSettings.h"
#include "game/level/GameManager.h"
#include "game/menus/MainMenuManager.h"
#include "game/menus/WorldItemUI.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

using OrvandiLib::Levels::WorldCollection;
using OrvandiLib::Levels::WorldSO;

// Tests compare the result by pointer with the sprite a widget holds, so they rely on the asset
// database handing out the same object for the same path.
std::shared_ptr<engine::Sprite> SpriteAt(const std::string& path) {
    return engine::AssetDatabase::Load<engine::Sprite>(path);
}

std::shared_ptr<WorldSO> World(const std::string& name, std::vector<std::string> levels, const std::string& cover,
                               const std::string& background) {
    auto w = std::make_shared<WorldSO>();
    w->worldName = name;
    w->levels = std::move(levels);
    // An empty path leaves the picture null, which is how the broken catalog cases get a world
    // without a cover or background.
    if (!cover.empty()) w->worldCover = SpriteAt(cover);
    if (!background.empty()) w->worldBackground = SpriteAt(background);
    return w;
}

const char* const kHillsCover = "sprites/ui/world_cover_hills.png";
const char* const kHillsBg = "sprites/ui/world_bg_hills.png";
const char* const kCanyonCover = "sprites/ui/world_cover_canyon.png";
const char* const kCanyonBg = "sprites/ui/world_bg_canyon.png";

// The real level select scene after a real boot, over a catalog of the test's choosing, with the trace on.
class LevelSelectTest : public menus_test::MenuTest {
protected:
    void SetUp() override {
        // The base class has to run first: it chooses and empties the data directory the trace
        // file goes into.
        MenuTest::SetUp();
        tracePath_ = (data_ / "trace.jsonl").string();
        engine::Trace::Open(tracePath_);
    }
    void TearDown() override {
        // The trace is closed before the base class deletes the directory that holds its file.
        engine::Trace::Close();
        MenuTest::TearDown();
    }

    // Two worlds of two levels; the second world's levels reuse the first world's scenes.
    static std::vector<std::shared_ptr<WorldSO>> TwoWorlds() {
        return {World("Colinas", {"Level1", "Level2"}, kHillsCover, kHillsBg),
                World("Cânion", {"Level1", "Level2"}, kCanyonCover, kCanyonBg)};
    }
    // Boots, puts `worlds` in the catalog (none: the game's own) and enters the level select.
    LevelSelectManager* Open(const std::vector<std::shared_ptr<WorldSO>>* worlds = nullptr) {
        Boot();
        // The catalog is replaced after the boot and before the scene loads, so the screen is
        // built from the test's worlds. A null pointer keeps the game's own catalog, while an
        // empty list is a catalog with no worlds.
        if (worlds) {
            auto catalog = std::make_shared<WorldCollection>();
            catalog->worlds = *worlds;
            BramblixSettings::GetDefaultSettings()->worldCollection = catalog;
        }
        // Null means the scene did not load or holds no manager.
        if (!engine::SceneManager::LoadSceneNow("LevelSelect")) return nullptr;
        Frames(2);
        return engine::FindObjectOfType<LevelSelectManager>();
    }
    static BramblixSave* Save() {
        return OrvandiLib::Saving::SaveGameManager::Instance->GetSaveGame<BramblixSave>();
    }
    // The level buttons of each world entry, in world and level order.
    static std::vector<std::vector<engine::Button*>> Grids() {
        std::vector<std::vector<engine::Button*>> out;
        auto* carousel = engine::FindObjectOfType<OrvandiLib::UI::HorizontalCaroussel>();
        // Each child of the carousel is taken to be one world entry, and its grid's children that
        // world's buttons. The pointers belong to the loaded scene, so they must be fetched again
        // after it is reloaded.
        for (const auto& section : carousel->gameObject()->children()) {
            auto* ui = section->GetComponent<WorldItemUI>();
            std::vector<engine::Button*> buttons;
            for (const auto& b : ui->gridParent->children()) buttons.push_back(b->GetComponent<engine::Button>());
            out.push_back(buttons);
        }
        return out;
    }
    static std::vector<std::vector<bool>> Usable() {
        // Indexed by world and then level, so {{true, false}, {false, false}} means that just the
        // first level of the first world can be pressed.
        std::vector<std::vector<bool>> out;
        for (const auto& grid : Grids()) {
            std::vector<bool> row;
            for (engine::Button* b : grid) row.push_back(b->interactable());
            out.push_back(row);
        }
        return out;
    }
    std::vector<nlohmann::json> TraceEvents(const std::string& event) const {
        std::vector<nlohmann::json> out;
        // Reads the whole file on each call, so the result holds what was traced since SetUp and
        // not since the last call. A line that does not parse is skipped, because the parser is
        // told not to throw.
        std::ifstream in(tracePath_);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("event", "") == event) out.push_back(j);
        }
        return out;
    }
    int SfxCount(const std::string& name) const {
        // A running total for the test; to count the sounds of one action, take the difference
        // before and after it.
        int n = 0;
        for (const auto& j : TraceEvents("sfx")) n += j.value("name", "") == name ? 1 : 0;
        return n;
    }
    // Looks the manager up on each call, so it still works after the scene is reloaded, but a
    // manager must be present.
    static engine::Text* Title() { return engine::FindObjectOfType<LevelSelectManager>()->titleText.get(); }
    static std::shared_ptr<engine::Sprite> Background() {
        return engine::FindObjectOfType<LevelSelectManager>()->sceneBackground->sprite();
    }

    std::string tracePath_;
};

TEST_F(LevelSelectTest, AFreshSaveOffersOnlyTheFirstLevelOfTheFirstWorld) {
    auto worlds = TwoWorlds();
    LevelSelectManager* select = Open(&worlds);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(Usable(), (std::vector<std::vector<bool>>{{true, false}, {false, false}}));

    // Goes from the covers to the level grids, as a tap on a cover does.
    select->SetLevelSelection();
    Frame();
    auto grids = Grids();
    auto* first = grids[0][0]->gameObject();
    auto* second = grids[0][1]->gameObject();
    EXPECT_EQ(first->GetComponentInChildren<engine::Text>()->text(), "1");
    EXPECT_EQ(first->GetComponent<engine::Image>()->sprite(), SpriteAt("sprites/ui/level_button_unlocked.png"));
    EXPECT_EQ(second->GetComponent<engine::Image>()->sprite(), SpriteAt("sprites/ui/level_button_locked.png"))
        << "a locked level shows the padlock face";
    EXPECT_EQ(second->GetComponentInChildren<engine::Text>(), nullptr) << "and no number";

    grids[0][1]->Press();
    // ST is null while no transition runs, so together with the empty trace this shows that the
    // press started nothing.
    EXPECT_FALSE(OrvandiLib::Transition::Transition::ST) << "a locked button ignores presses";
    EXPECT_TRUE(TraceEvents("transition").empty());
}

TEST_F(LevelSelectTest, AMedalOnTheFirstLevelOpensTheSecondOnTheNextVisit) {
    auto worlds = TwoWorlds();
    Open(&worlds);
    // What the level-complete flow leaves behind after a medal on world 0, level 0.
    auto data = Save()->GetLevelData(0, 0);
    // Finishing a level and unlocking the next are two separate entries in the save, so both are
    // written by hand here.
    data->finished = true;
    Save()->SetLevelData(0, 0, data);
    auto next = Save()->GetLevelData(0, 1);
    next->unlocked = true;
    Save()->SetLevelData(0, 1, next);
    EXPECT_EQ(Usable()[0], (std::vector<bool>{true, false})) << "the grid of this visit was built before";

    // The grid takes its state from the save when the scene is built, so the new unlock shows
    // after a reload.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("LevelSelect"));
    Frames(2);
    EXPECT_EQ(Usable(), (std::vector<std::vector<bool>>{{true, true}, {false, false}}));
    auto grids = TraceEvents("level_grid");
    ASSERT_FALSE(grids.empty());
    // Each visit is expected to trace one grid per world, in world order. With two worlds, the
    // second event from the end is the first world's grid on the latest visit.
    EXPECT_EQ(grids[grids.size() - 2]["unlocked"], nlohmann::json::parse("[true, true]"));
}

TEST_F(LevelSelectTest, TitleAndBackgroundFollowThePageInTheSameFrame) {
    auto worlds = TwoWorlds();
    LevelSelectManager* select = Open(&worlds);
    EXPECT_EQ(Title()->text(), "WORLD SELECT");
    // Over the covers the default picture is expected, not the first world's own background.
    EXPECT_EQ(Background(), select->defaultBG);
    EXPECT_FALSE(select->arrowsObject->activeSelf()) << "no arrows over the covers";
    EXPECT_EQ(SfxCount("button press"), 1) << "entering the screen";

    select->SetLevelSelection();
    Frame();
    EXPECT_TRUE(select->arrowsObject->activeSelf());
    EXPECT_EQ(Title()->text(), "Colinas");
    EXPECT_EQ(Background(), worlds[0]->worldBackground);

    auto* carousel = select->worldCaroussel.get();
    carousel->RightButton->Press();
    Frame();
    EXPECT_EQ(Title()->text(), "Cânion");
    EXPECT_EQ(Background(), worlds[1]->worldBackground);
    // The second page sits at minus one section width. A larger x means the strip has not slid all
    // the way there, although the title has already changed.
    EXPECT_GT(carousel->transform()->localPosition().x, -carousel->sectionWidth())
        << "the strip is still on its way: the title did not wait for it";

    // Earlier presses are in the total as well, so the count is taken just before going back.
    const int before = SfxCount("button press");
    select->BackClick();
    Frame();
    EXPECT_EQ(SfxCount("button press") - before, 2) << "the back button, then the switch to world selection";
    EXPECT_EQ(Title()->text(), "WORLD SELECT");
    EXPECT_EQ(Background(), select->defaultBG);
    EXPECT_FALSE(select->levelSelected());
    EXPECT_FALSE(OrvandiLib::Transition::Transition::ST) << "back from the grids stays on this screen";

    // The first BackClick went from the grids to the covers; this one, made over the covers,
    // leaves for the main menu.
    select->BackClick();
    ASSERT_EQ(TraceEvents("transition").size(), 1u);
    EXPECT_EQ(TraceEvents("transition")[0]["to"], "MainMenu");
}

TEST_F(LevelSelectTest, TappingACoverOpensTheGridsAtThePageLastSelected) {
    auto worlds = TwoWorlds();
    LevelSelectManager* select = Open(&worlds);
    auto* carousel = select->worldCaroussel.get();
    auto* secondCover = carousel->gameObject()->children()[1]->GetComponent<WorldItemUI>();
    EXPECT_EQ(secondCover->worldCover->sprite(), worlds[1]->worldCover);
    // The second world's cover is tapped, yet the selected index below is still 0: a tap opens the
    // grids without choosing that world's page.
    secondCover->worldCover->GetComponent<engine::Button>()->Press();
    Frame();
    EXPECT_TRUE(select->levelSelected());
    EXPECT_EQ(carousel->GetSelectedValue(), 0) << "free scrolling never moved the index";
    // The same entry swaps its cover for its grid, so the two are not shown together.
    EXPECT_FALSE(secondCover->worldCover->enabled());
    EXPECT_TRUE(secondCover->gridParent->activeSelf());
}

TEST_F(LevelSelectTest, OneWorldShowsArrowsThatCannotBeUsed) {
    const std::vector<std::shared_ptr<WorldSO>> one = {World("Colinas", {"Level1", "Level2"}, kHillsCover, kHillsBg)};
    LevelSelectManager* select = Open(&one);
    select->SetLevelSelection();
    Frame();
    auto* carousel = select->worldCaroussel.get();
    EXPECT_TRUE(select->arrowsObject->activeInHierarchy());
    // With a single page there is nowhere to scroll in either direction, so both arrows are
    // visible but disabled.
    EXPECT_FALSE(carousel->LeftButton->interactable());
    EXPECT_FALSE(carousel->RightButton->interactable());
}

TEST_F(LevelSelectTest, AUsableLevelButtonNamesTheLevelAndGoesThereThroughATransition) {
    auto worlds = TwoWorlds();
    auto next = std::make_shared<OrvandiLib::Saving::SaveGame::LevelData>();
    // This first visit is for the boot, since the save manager must exist before Save() can be
    // used.
    LevelSelectManager* select = Open(&worlds);
    next->unlocked = true;
    Save()->SetLevelData(1, 1, next);
    // The unlock was saved after the grids were built, so the scene has to be loaded again for the
    // button to become usable.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("LevelSelect"));
    Frames(2);
    // The earlier pointer belonged to the scene that was just replaced.
    select = engine::FindObjectOfType<LevelSelectManager>();
    select->SetLevelSelection();
    // Starting from 0 and 0 shows that the two ones checked below come from the press.
    GameManager::currentWorld = GameManager::currentLevel = 0;
    Grids()[1][1]->Press();
    EXPECT_EQ(GameManager::currentWorld, 1);
    EXPECT_EQ(GameManager::currentLevel, 1);
    auto transitions = TraceEvents("transition");
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions[0]["to"], "Level2");
    // These are static and outlive the scene, so they are put back for the tests that follow.
    GameManager::currentWorld = GameManager::currentLevel = 0;
}

TEST_F(LevelSelectTest, ABrokenCatalogStillOpensTheScreenSaysWhatIsWrongAndBackStillWorks) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<WorldSO>> worlds;
        const char* logged;
        bool firstLevelUsable;
    };
    // The expected messages count worlds from 0 but levels from 1: the first level of the first
    // world is reported as "world 0" and "level 1".
    const std::vector<Case> cases = {
        {"no worlds", {}, "lists no worlds", false},
        {"a world without levels", {World("Vazio", {}, kHillsCover, kHillsBg)}, "\"Vazio\" (world 0) lists no levels",
         false},
        {"a world without a cover", {World("Sem Capa", {"Level1"}, "", kHillsBg)},
         "\"Sem Capa\" (world 0) has no cover", true},
        {"a world without a background", {World("Sem Fundo", {"Level1"}, kHillsCover, "")},
         "\"Sem Fundo\" (world 0) has no background", true},
        {"a level without a scene", {World("Perdido", {"NoSuchLevel"}, kHillsCover, kHillsBg)},
         "\"Perdido\", level 1: the scene \"NoSuchLevel\" does not exist", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case its own boot, save and trace file. The framework calls SetUp before the
        // loop and TearDown after it, so ending the old round first keeps the calls in pairs.
        TearDown();
        SetUp();
        // Capturing starts before Open, because the complaints about the catalog are expected
        // while the screen is being opened.
        engine::LogCapture log;
        LevelSelectManager* select = Open(&c.worlds);
        ASSERT_NE(select, nullptr);
        EXPECT_TRUE(log.Contains(c.logged)) << "expected a line with: " << c.logged;
        select->SetLevelSelection();
        Frames(2);
        EXPECT_FALSE(Title()->text().empty());
        EXPECT_NE(Background(), nullptr) << "the default stands in for a missing picture";
        const auto usable = Usable();
        // The emptiness checks come first so that a catalog with no worlds, or a world with no
        // buttons, counts as not usable instead of being indexed out of range.
        EXPECT_EQ(!usable.empty() && !usable[0].empty() && usable[0][0], c.firstLevelUsable);
        // The first click returns from the grids to the covers and the second leaves the screen,
        // hence exactly one transition.
        select->BackClick();
        select->BackClick();
        auto transitions = TraceEvents("transition");
        ASSERT_EQ(transitions.size(), 1u);
        EXPECT_EQ(transitions[0]["to"], "MainMenu");
    }
}

TEST_F(LevelSelectTest, TheMinigameButtonsLoadTheirScenesAtOnceWithoutATransition) {
    struct Case {
        void (MainMenuManager::*click)();
        const char* scene;
    };
    const Case cases[] = {
        {&MainMenuManager::LoadDestruction, "DestructionMinigame"},
        {&MainMenuManager::LoadFootball, "FootballMinigame"},
        {&MainMenuManager::LoadDistance, "DistanceMinigame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // A minigame replaces the main menu, so each case needs a fresh boot to find the menu
        // again.
        TearDown();
        SetUp();
        Boot();
        (engine::FindObjectOfType<MainMenuManager>()->*c.click)();
        Frame();
        // One frame is enough here, whereas a change through a transition still shows the old
        // scene after its first frame.
        EXPECT_EQ(Active(), c.scene);
        EXPECT_TRUE(TraceEvents("transition").empty());
    }
}

}  // namespace
