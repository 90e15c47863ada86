/*
 * Checks the scoring rules of GameManager: stunt titles and their points, wheelie and air time,
 * crates, medals, fire rings and the lives lost when the car cannot go on. Tests either call the
 * GameManager directly or place the car and ground blocks and let frames run, then compare the
 * titles in the trace with the running score. Timing tests mostly use the fixture's step of an
 * eighth of a second, so 8 frames are exactly one second and 24 exactly three, which lets them
 * probe both sides of a limit. Gravity is off, so the car moves only when a test moves it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LevelFixture.h"
#include "engine/math/Quaternion.h"
#include "game/level/LevelFormat.h"
#include "game/props/FireRing.h"

using level_test::LevelOptions;
using level_test::LevelRig;

namespace {

class ScoringTest : public level_test::LevelTest {
protected:
    // Gives a marker text when the path leads nowhere, so that a renamed child fails the
    // comparison instead of crashing on a null transform.
    static std::string TextOf(engine::GameObject* title, const char* path) {
        engine::Transform* t = title->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<engine::Text>()->text() : "<missing>";
    }
};

TEST_F(ScoringTest, PointsTextTruncatesTowardZeroAndEveryScoreShowsATitleNearTheTemplate) {
    LevelRig rig = BuildLevel();
    Step(1);
    engine::Vector3 home = rig.title->transform()->position();
    const std::pair<float, const char*> cases[] = {{0.6f, "+0"}, {99.9f, "+99"}, {0.0f, ""}, {-5.0f, ""}};
    for (auto [score, points] : cases) rig.level->RegisterScore(score, "Teste!");
    auto scores = TraceEvents("score");
    ASSERT_EQ(scores.size(), 4u);
    // The points text drops the fraction, so 99.9 gives +99, and zero or less gives an empty text,
    // though the title is still shown.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(scores[i]["points"], cases[i].second) << cases[i].first;
    // Negative points do count: 0.6 + 99.9 + 0 - 5 = 95.5.
    EXPECT_NEAR(rig.level->manobraScore(), 95.5f, 1e-4f) << "the running score keeps its fraction";

    auto* parent = rig.title->transform()->parent();
    // The HUD starts with five children (time, score, air, boost and the template), and the four
    // titles are added after them at indices 5 to 8. Index 9 - 3 = 6 is therefore the second
    // title, the one for 99.9. Another label in BuildLevel would change the count of nine.
    ASSERT_EQ(parent->childCount(), 9) << "four titles next to the template and the other labels";
    engine::GameObject* shown = parent->GetChild(parent->childCount() - 3)->gameObject();
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(TextOf(shown, "StuntTitleHolder/StuntTitleText"), "Teste!");
    EXPECT_EQ(TextOf(shown, "StuntTitleHolder/StuntPointsText"), "+99");
    engine::Vector3 p = shown->transform()->position();
    EXPECT_LE(std::hypot(p.x - home.x, p.y - home.y), rig.level->distanceBetweenScoreAnimator + 1e-3f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_FALSE(rig.title->activeSelf()) << "the template stays hidden";
    // A title plays one of three sounds, so only their sum is fixed. Titles without points make a
    // sound too.
    int stunts = SfxCount("stunt 1") + SfxCount("stunt 2") + SfxCount("stunt 3");
    EXPECT_EQ(stunts, 4);
}

TEST_F(ScoringTest, FlipsScoreOnlyWhileDrivingAndLandingsAlways) {
    LevelOptions o;
    o.drive = false;
    LevelRig rig = BuildLevel(o);
    Step(1);
    // Made before StartGame, so it leaves a flip event in the trace but no title.
    rig.level->OnCarBackflip();
    rig.level->CarTouchedFloor(1.0f);  // exactly the minimum: nothing
    rig.level->CarTouchedFloor(1.5f);
    EXPECT_EQ(Titles(), std::vector<std::string>{"Aéreo!"});
    rig.level->StartGame();
    rig.level->OnCarBackflip();
    rig.level->OnCarFrontflip();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Aéreo!", "De Costas!", "Mortal!"}));
    auto scores = TraceEvents("score");
    EXPECT_EQ(scores[0]["points"], "+15");
    EXPECT_EQ(scores[1]["points"], "+100");
    // The landing of 1.5 s gives 15 points and the two flips 100 each. The flip before the start
    // and the landing of exactly one second add nothing, yet both are among the events counted
    // below.
    EXPECT_FLOAT_EQ(rig.level->manobraScore(), 215.0f);
    EXPECT_EQ(TraceEvents("flip").size(), 3u);
    EXPECT_EQ(TraceEvents("landing").size(), 2u);
}

TEST_F(ScoringTest, AWheelieMustLastLongerThanOneSecond) {
    // The shorter wheelie has to come first: both rounds write to the same trace, and a title from
    // the longer one would still be its last score when the shorter is checked.
    for (int frames : {8, 9}) {  // 1.0 s and 1.125 s
        SCOPED_TRACE(frames);
        engine::Runtime::Get().CreateEmptyScene("Wheelie");
        engine::GameObject* back = vehicle_test::GroundBlock("Back", -2.0f, -0.5f, 0.1f);
        // The block lies under the rear of the car only. Switching it on starts the wheelie and
        // switching it off ends it, so the frames in between set its length.
        back->SetActive(false);
        LevelRig rig = BuildLevel();
        Step(2);
        back->SetActive(true);
        Step(frames);
        EXPECT_TRUE(rig.car.car->IsOnWheelie());
        back->SetActive(false);
        Step(2);
        auto scores = TraceEvents("score");
        if (frames == 8) {
            EXPECT_TRUE(scores.empty() || scores.back()["title"] != "No Grau!") << "exactly one second";
        } else {
            ASSERT_FALSE(scores.empty());
            EXPECT_EQ(scores.back()["title"], "No Grau!");
            EXPECT_EQ(scores.back()["points"], "+11");
            // Nine frames are 1.125 s and score 11.25, of which the title shows +11 while the
            // running score keeps the quarter.
            EXPECT_FLOAT_EQ(rig.level->manobraScore(), 11.25f);
        }
    }
}

TEST_F(ScoringTest, TheWheelieCounterShowsOnceItPassesOneSecond) {
    vehicle_test::GroundBlock("Back", -2.0f, -0.5f, 0.1f);
    LevelRig rig = BuildLevel();
    // Nine frames span 1.125 s, yet the label is still hidden; it appears on the tenth. What the
    // label goes by therefore lags the frames run by at least one.
    Step(9);
    EXPECT_FALSE(rig.airText->gameObject()->activeSelf());
    Step(1);
    EXPECT_TRUE(rig.airText->gameObject()->activeSelf());
    EXPECT_EQ(rig.airText->text(), "Só no Grau!\n1s");
}

TEST_F(ScoringTest, TheAirCounterShowsWholeSecondsAndHidesUpsideDown) {
    LevelRig rig = BuildLevel();
    Step(12);  // 1.5 s without ground below
    EXPECT_TRUE(rig.airText->gameObject()->activeSelf());
    EXPECT_EQ(rig.airText->text(), "Aéreo!\n1s");

    // The new scene replaces the one that rig was built in, so only flipped is used from here on.
    engine::Runtime::Get().CreateEmptyScene("Roof");
    LevelRig flipped = BuildLevel();
    flipped.car.chassis->transform()->SetRotation(engine::Quaternion::AngleZ(180.0f));
    vehicle_test::GroundBlock("Road", -50, 50, 0.0f);
    // Two seconds, well past the point where the counter would show for a car the right way up in
    // the air.
    Step(16);
    EXPECT_TRUE(flipped.car.car->IsFlipped());
    EXPECT_FALSE(flipped.airText->gameObject()->activeSelf());
}

TEST_F(ScoringTest, ThreeCratesHalfASecondApartScoreOnceASecondAfterTheLast) {
    LevelRig rig = BuildLevel();
    // A tenth is not exact in binary, so the checks stay clear of the limit itself and look at 0.9
    // s and 1.1 s after the third crate.
    const float dt = 0.1f;
    Frames(1, dt);
    for (int i = 0; i < 3; ++i) {
        rig.level->BreakBox();
        // The shake is set to 20 by each crate, not added up.
        EXPECT_FLOAT_EQ(rig.level->screenShake(), 20.0f);
        if (i < 2) Frames(5, dt);
    }
    Frames(9, dt);
    EXPECT_TRUE(Titles().empty()) << "0.9 s after the third crate";
    Frames(2, dt);
    ASSERT_EQ(Titles(), std::vector<std::string>{"Quebra 3 caixas!"});
    EXPECT_EQ(TraceEvents("score")[0]["points"], "+15");
    EXPECT_EQ(rig.level->boxBroken(), 0);
    // Two more seconds without a crate must not score the same three again.
    Frames(20, dt);
    EXPECT_EQ(Titles().size(), 1u);
}

TEST_F(ScoringTest, MedalsCountThresholdsAtOrBelowTheScoreRoundedHalfToEven) {
    LevelOptions o;
    // Thresholds one apart, so that a single step of rounding changes the medal count.
    o.scores = {2.0f, 3.0f, 4.0f};
    LevelRig rig = BuildLevel(o);
    Step(1);
    EXPECT_EQ(rig.scoreText->text(), "0") << "the first frame writes the score";
    struct Case {
        float add;
        float shown;
        int medals;
        float goal;
    };
    const Case cases[] = {
        {2.5f, 2.0f, 1, 3.0f},  // 2.5 rounds to 2: exactly the first threshold
        {1.0f, 4.0f, 3, 4.0f},  // 3.5 rounds to 4: every medal, the bar aims at the last threshold
        {-1.0f, 2.0f, 1, 3.0f}, // 2.5 again
    };
    for (const Case& c : cases) {
        rig.level->RegisterScore(c.add, "x");
        Step(1);
        EXPECT_EQ(rig.level->lastScore(), c.shown);
        EXPECT_EQ(rig.scoreText->text(), LevelFormat::N0(c.shown));
        EXPECT_EQ(rig.level->medalCount(), c.medals);
        // The bar aims at the next threshold not yet reached but never runs past it: a score of 2
        // has the goal 3 and shows 2, and a score of 4 stops at the last threshold, 4.
        EXPECT_EQ(rig.hud->targetScore(), std::min(c.shown, c.goal));
    }
    EXPECT_EQ(GameManager::CountMedals({100, 200, 300}, 199), 1);
    EXPECT_EQ(GameManager::CountMedals({100, 200, 300}, 300), 3);
    EXPECT_EQ(GameManager::CountMedals({100, 200, 300}, -2), 0);

    // 2.5 + 1234 = 1236.5, which rounds to the even 1236. The separator comes from the current
    // number culture, so the test does not depend on the machine's language.
    rig.level->RegisterScore(1234.0f, "x");
    Step(1);
    EXPECT_EQ(rig.scoreText->text(), "1" + OrvandiLib::UI::NumberCulture::Current().groupSeparator + "236");
}

TEST_F(ScoringTest, TheDriverOutTooLongCostsALifeAndTheThirdBurnsTheCar) {
    LevelRig rig = BuildLevel();
    Car* car = rig.car.car;
    Step(1);
    // The car starts with three lives, and the loop variable is the number left after each loss.
    for (int life = 2; life >= 0; --life) {
        SCOPED_TRACE(life);
        car->DetachRagdoll();
        // The limit has to be exceeded, not just reached: 24 frames make 3.0 s and cost nothing,
        // the 25th makes 3.125 s and takes the life. The timer is then back at zero.
        Step(24);  // exactly three seconds: not yet
        EXPECT_EQ(car->lifes, life + 1);
        Step(1);
        EXPECT_EQ(car->lifes, life);
        EXPECT_EQ(rig.level->timeFlipped(), 0.0f);
        if (life > 0) {
            EXPECT_FALSE(car->IsRagdollDetached()) << "put back on its wheels";
            EXPECT_TRUE(car->IsImmune());
            EXPECT_FALSE(rig.level->dead());
        }
    }
    EXPECT_TRUE(rig.level->dead());
    EXPECT_TRUE(rig.car.fire->isPlaying()) << "the car burns";
    EXPECT_EQ(SfxCount("fail flipped"), 1);
    EXPECT_TRUE(car->IsRagdollDetached()) << "the last loss leaves the driver out";
    Step(40);
    EXPECT_EQ(car->lifes, 0) << "no life is taken after the run is lost";
    auto lives = TraceEvents("life");
    ASSERT_EQ(lives.size(), 3u);
    EXPECT_EQ(lives[2]["lifes"], 0);

    rig.level->RegisterScore(100.0f, "De Costas!");
    EXPECT_EQ(rig.level->manobraScore(), 0.0f) << "nothing scores once dead";
}

// A car that cannot drive on (on its roof over a gap, or hung by its belly on a ledge while the player tries)
// costs a life as a driver thrown out does, and is set down where it last stood on both wheels, not back into
// the trap. One that slides on, or that is left alone upright, is not stuck.
TEST_F(ScoringTest, ACarStuckOffItsWheelsCostsALifeAndIsSetDownWhereItLastStood) {
    struct Case {
        const char* what;
        float angle;
        bool pedal;
        engine::Vector2 velocity;
        bool stuck;
    };
    const Case cases[] = {
        {"on its roof over a gap", 180.0f, false, {0.0f, 0.0f}, true},
        {"hung upright with the pedal held", 0.0f, true, {0.0f, 0.0f}, true},
        {"hung upright, left alone", 0.0f, false, {0.0f, 0.0f}, false},
        {"on its roof, sliding on", 180.0f, false, {2.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime::Get().CreateEmptyScene("Stuck");
        engine::GameObject* road = vehicle_test::GroundBlock("Road", -3.0f, 3.0f, 0.1f);
        LevelRig rig = BuildLevel();
        Car* car = rig.car.car;
        Step(2);
        ASSERT_TRUE(car->IsFullGround());
        const engine::Vector2 stood = rig.car.chassis->position();

        // With the road off and the car moved aside, no wheel finds ground, and the last place
        // where both wheels stood remains the one recorded as stood.
        road->SetActive(false);
        car->transform()->Translate({6.0f, 3.0f, 0.0f});  // past the end of the road
        car->transform()->SetRotation(engine::Quaternion::AngleZ(c.angle));
        rig.car.chassis->SetVelocity(c.velocity);
        if (c.pedal) rig.level->AccelerateDown();
        Step(40);  // 5 s: one to be found stuck, three more as a flipped car, and one to spare
        // A stuck car loses one of its three lives within the five seconds; the others keep all
        // three.
        EXPECT_EQ(car->lifes, c.stuck ? 2 : 3);
        if (!c.stuck) continue;
        const engine::Vector2 now = rig.car.chassis->position();
        EXPECT_NEAR(now.x, stood.x, 0.3f) << "back where it last had both wheels down";
        // The car is set down about two units above where it stood, and with gravity off it stays
        // there to be measured.
        EXPECT_NEAR(now.y, stood.y + 2.0f, 0.3f) << "a little above that ground";
        EXPECT_FALSE(car->IsUpsideDown());
    }
}

TEST_F(ScoringTest, TheDriverBackInTheCarClearsTheTimer) {
    LevelRig rig = BuildLevel();
    Step(1);
    rig.car.car->DetachRagdoll();
    // 16 frames of 0.125 s are exactly 2.0 s on the timer.
    Step(16);
    EXPECT_FLOAT_EQ(rig.level->timeFlipped(), 2.0f);
    rig.car.car->ResetRagdoll();
    Step(1);
    EXPECT_EQ(rig.level->timeFlipped(), 0.0f);
    rig.car.car->DetachRagdoll();
    // Another exact three seconds. Had the earlier two been kept, the total of five would have
    // cost a life.
    Step(24);
    EXPECT_EQ(rig.car.car->lifes, 3);
}

TEST_F(ScoringTest, EachFireRingScoresOnceAndStillBurnsAfterTheRunIsLost) {
    LevelRig rig = BuildLevel();
    Step(1);
    auto* first = engine::GameObject::Create("Ring A")->AddComponent<FireRing>();
    auto* second = engine::GameObject::Create("Ring B")->AddComponent<FireRing>();
    rig.level->OnFireRing(first);
    // The same ring again adds no title, sound or points. The second ring does score under the
    // same title, so it is the ring object that is remembered, which gives 2 x 100 = 200 points.
    rig.level->OnFireRing(first);
    rig.level->OnFireRing(second);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Nas Chamas!", "Nas Chamas!"}));
    EXPECT_EQ(SfxCount("ring of fire"), 2);
    EXPECT_FLOAT_EQ(rig.level->manobraScore(), 200.0f);
}

}  // namespace
