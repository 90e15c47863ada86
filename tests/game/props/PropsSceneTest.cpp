/*
 * Runs the PropsTest level without a player for a fixed number of frames and then judges it from
 * what was recorded on the way. The fixture prepares the global engine state (types, content path,
 * autoplay, random seed, gravity) before the scene loads. After the run, small helpers turn the
 * trace's "prop" and "score" events into lists of names, which the single test compares with the
 * expected props, sounds and titles. Captured log lines are searched last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/RegisterTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "game/props/PropsFixture.h"

namespace props_test {
namespace {

// The props test scene: one of each prop along a straight road into a pool, driven by the autoplay driver
// in the real level, read back from the trace.
class PropsSceneTest : public PropsTest {
protected:
    // Autoplay and the drawing switch are static engine state that outlives a test, so TearDown
    // puts both back. The fixed seed makes each run draw the same random numbers.
    void SetUp() override {
        PropsTest::SetUp();
        bramblix::RegisterAllTypes();
        engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
        engine::Application::SetAutoplay(true);
        engine::RenderSystem::Get().SetDrawScreen(false);
        engine::Random::InitState(7);
        engine::Physics2D::SetGravity({0.0f, -9.81f});
    }
    void TearDown() override {
        engine::Application::SetAutoplay(false);
        engine::RenderSystem::Get().SetDrawScreen(true);
        PropsTest::TearDown();
    }

    // Keeps trace order and repeats, one entry an event, so callers can count events or pass the
    // list through Distinct when only the set of props matters.
    std::vector<std::string> Calls(const std::string& call) const {
        std::vector<std::string> out;
        for (const auto& j : TraceEvents("prop")) {
            if (j.value("call", "") == call) out.push_back(j.value("object", ""));
        }
        return out;
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> out;
        for (const auto& j : TraceEvents("score")) out.push_back(j.value("title", ""));
        return out;
    }
    static std::set<std::string> Distinct(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }
};

TEST_F(PropsSceneTest, TheCarDrivesThroughEveryPropIntoThePool) {
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("PropsTest"));

    // 850 frames at 1/60 s are about 14.2 s, which leaves roughly a second after the pool is
    // reached for its effects to be traced.
    Frames(850, 1.0f / 60.0f);  // into the pool at about 13 s

    EXPECT_EQ(Distinct(Calls("CollectBoost")), (std::set<std::string>{"Props/Boost 1", "Props/Boost 2"}));
    EXPECT_GE(Calls("BreakBox").size(), 3u);
    EXPECT_EQ(Distinct(Calls("EnterGroundBoost")), (std::set<std::string>{"Props/Pad 1", "Props/Pad 2"}));
    EXPECT_EQ(Distinct(Calls("OnFireRing")), (std::set<std::string>{"Props/Ring 1", "Props/Ring 2"}));
    EXPECT_EQ(Calls("ChickenRemoved").size(), 1u);
    EXPECT_EQ(Calls("Explode"), (std::vector<std::string>{"Props/TNT"}));
    EXPECT_GE(SfxCount("bumper"), 1);
    EXPECT_GE(Calls("SetCarOnFire").size(), 1u);
    // The number of dips is left open, but bubbles and splash must each come exactly once for
    // every SetCarOnFire.
    EXPECT_EQ(Calls("EnableBubbles").size(), Calls("SetCarOnFire").size());
    EXPECT_EQ(SfxCount("splash"), static_cast<int>(Calls("SetCarOnFire").size()));

    const auto titles = Titles();
    auto count = [&](const std::string& t) { return std::count(titles.begin(), titles.end(), t); };
    EXPECT_EQ(count("Quebra 3 caixas!"), 1);
    EXPECT_EQ(count("Nas Chamas!"), 2) << "once per ring";
    EXPECT_GE(count("Velozzz!"), 1);
    EXPECT_EQ(count("TNT!"), 0) << "the car's body set the explosive off, not the driver";
    // The rest of the level has its own tests; here only the props and their content must be clean.
    const char* ours[] = {"Props/", "prefabs/props", "BoostCollectable", "BreakableBox", "Bumper", "Chicken",
                          "DeathArea", "ExplosionTNT", "FireRing", "GroundBoost", "ParticleSystemAutoDestroy"};
    // Any line above or below Info that mentions one of these names fails the test, once for each
    // name it contains.
    for (const auto& line : log.Lines()) {
        if (line.level == engine::LogLevel::Info) continue;
        for (const char* what : ours) {
            if (line.text.find(what) != std::string::npos) ADD_FAILURE() << line.text;
        }
    }
}

}  // namespace
}  // namespace props_test
