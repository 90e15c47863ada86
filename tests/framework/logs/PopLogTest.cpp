/*
 * Exercises the on-screen log through its real prefab, loaded from the game's content folder into
 * an empty scene. A test makes the log with MakeLog, sends text through the static PopLog::Log or
 * the engine's own log, runs frames, and then reads the resulting Pop lines: text, colour, alpha
 * and rectangle. The static calls find the log by themselves, so MakeLog has to come before any
 * line that is expected to appear. Content path, build flag, time scale and asset cache are shared
 * by the whole process and are put back after each test.
 */
#include "framework/logs/PopLog.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkTypes.h"

using OrvandiLib::Logs::Pop;
using OrvandiLib::Logs::PopLog;

namespace {

// The game's own log template and line template, in a development build unless a test says otherwise.
class PopLogTest : public ::testing::Test {
protected:
    // The old path and build flag are read before they are overwritten, because TearDown needs
    // them. The cache is cleared after the path changes, so the prefab is read from the game's
    // folder and not taken from an earlier load.
    void SetUp() override {
        engine::Runtime::Get().Reset();
        OrvandiLib::RegisterFrameworkTypes();
        oldContent_ = engine::Application::contentPath();
        engine::Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
        engine::AssetDatabase::ClearCache();
        wasDebug_ = engine::Application::isDebugBuild();
        engine::Application::SetDebugBuild(true);
        engine::Runtime::Get().CreateEmptyScene("Load");
    }
    // Runs even when a fatal assertion ended the test early, so a time scale of 0 or a release
    // flag can't leak into the next test.
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::Time::SetTimeScale(1.0f);
        engine::Application::SetDebugBuild(wasDebug_);
        engine::AssetDatabase::ClearCache();
        engine::Application::SetContentPath(oldContent_);
    }
    // Returns null when the prefab fails to load or holds no PopLog, so callers assert on the
    // result first. EXPECT_NE only records the failure with its reason; the explicit return is
    // what keeps the null prefab from being used.
    PopLog* MakeLog() {
        std::string error;
        auto prefab = engine::AssetDatabase::Load<engine::Prefab>("prefabs/services/PopLog.prefab.json", &error);
        EXPECT_NE(prefab, nullptr) << error;
        if (!prefab) return nullptr;
        engine::GameObject* made = engine::Instantiate(prefab->root());
        return made ? made->GetComponentInChildren<PopLog>() : nullptr;
    }
    static void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine::Runtime::Get().RunFrame(dt);
    }

    std::string oldContent_;
    bool wasDebug_ = false;
};

TEST_F(PopLogTest, WithoutALogNothingHappens) {
    // The build is a development one here, so the missing log object alone accounts for the
    // silence.
    engine::LogCapture log;
    PopLog::Log("nobody listens");
    PopLog::Log(3.5, engine::Color::red());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PopLogTest, ReleaseBuildsShowAndWriteNothing) {
    // Set before MakeLog, so the log already starts its life in a release build.
    engine::Application::SetDebugBuild(false);
    PopLog* popLog = MakeLog();
    ASSERT_NE(popLog, nullptr);
    engine::LogCapture log;
    PopLog::Log("hidden");
    // Called on the object directly, which shows that the silence doesn't depend on the static
    // entry point.
    popLog->_Log("hidden too", engine::Color::green());
    engine::Log::Warning("an engine warning");
    Frames(2);
    EXPECT_TRUE(popLog->lines().empty());
    EXPECT_EQ(popLog->transform()->childCount(), 0);
    ASSERT_EQ(log.Lines().size(), 1u);  // only the engine's own line
}

TEST_F(PopLogTest, LinesCarryTheirTextAndColourAndReachTheEngineLogOnce) {
    PopLog* popLog = MakeLog();
    ASSERT_NE(popLog, nullptr);
    engine::LogCapture log;
    PopLog::Log("Broken Tile: 12");
    PopLog::Log(42, engine::Color::green());
    engine::Log::Error("Not item with id [7] was found on the database");
    Frames(1);

    auto lines = popLog->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->data, "Broken Tile: 12");
    EXPECT_EQ(lines[0]->color, engine::Color::white());
    EXPECT_EQ(lines[1]->data, "42");
    EXPECT_EQ(lines[1]->color, engine::Color::green());
    // Engine log lines show up too, in the colour of their level.
    EXPECT_EQ(lines[2]->data, "Not item with id [7] was found on the database");
    EXPECT_EQ(lines[2]->color, engine::Color::red());
    EXPECT_EQ(lines[0]->gameObject()->parent(), popLog->gameObject());
    // What the player sees: the template's text label.
    auto* label = lines[1]->GetComponent<engine::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "42");
    // The label's alpha comes from the line's own alpha, not from the colour passed in: full green
    // is stored on the line, while the label gets (0, 1, 0, alpha).
    EXPECT_EQ(label->color(), engine::Color(0, 1, 0, lines[1]->alpha));

    // Two lines came from PopLog and one from the engine. A fourth would mean that a line the log
    // wrote came back to it as a new one, or that it wrote the engine's error out again.
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].text, "Broken Tile: 12");
    EXPECT_EQ(log.Lines()[1].text, "42");
}

TEST_F(PopLogTest, LinesStackDownwardAndGlideUpWhenTheOldestFades) {
    PopLog* popLog = MakeLog();
    ASSERT_NE(popLog, nullptr);
    for (const char* text : {"one", "two", "three"}) PopLog::Log(text);
    auto lines = popLog->lines();
    ASSERT_EQ(lines.size(), 3u);
    auto* rect = dynamic_cast<engine::RectTransform*>(lines[2]->transform());
    ASSERT_NE(rect, nullptr);
    // Both corners are taken before the first frame, because the expected positions below are
    // measured from this start.
    const engine::Vector2 startMax = lines[2]->offsetMax();
    const engine::Vector2 startMin = lines[2]->offsetMin();
    Frames(1);
    // Targets are 30 apart: 0, -30 and -60. The box is 30 high, so the third line's lower edge
    // heads for -90.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i]->targetMax, engine::Vector2(0.0f, -30.0f * i)) << i;
    // One frame of 1/60 s covers a fifth of the way, for both corners of the box.
    EXPECT_NEAR(lines[2]->offsetMax().y, startMax.y + (-60.0f - startMax.y) / 5.0f, 1e-4f);
    EXPECT_NEAR(lines[2]->offsetMin().x, startMin.x + (-500.0f - startMin.x) / 5.0f, 1e-4f);
    EXPECT_NEAR(lines[2]->offsetMin().y, startMin.y + (-90.0f - startMin.y) / 5.0f, 1e-4f);
    EXPECT_EQ(rect->offsetMax(), lines[2]->offsetMax());  // the box is the line's rectangle

    // Four fifths of the distance remain after each frame. After 90 frames that is about 2e-9 of
    // it, far inside the tolerance.
    Frames(90);
    EXPECT_NEAR(lines[1]->offsetMax().y, -30.0f, 1e-3f);
    EXPECT_NEAR(lines[2]->offsetMax().y, -60.0f, 1e-3f);
    // Alpha falls by one a second, about 0.017 a frame, so 0.001 is used up in a single frame.
    lines[0]->alpha = 0.001f;
    Frames(2);  // its life runs out, then the log sees it below 0
    EXPECT_EQ(popLog->lines().size(), 2u);
    Frames(1);  // and the others take their new places
    auto left = popLog->lines();
    ASSERT_EQ(left.size(), 2u);
    // The vector taken at the start is a copy and still lists the faded line. From here on only
    // its other entries may be used.
    EXPECT_EQ(left[0], lines[1]);
    EXPECT_EQ(left[0]->targetMax, engine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(left[1]->targetMax, engine::Vector2(0.0f, -30.0f));
    // One step from -30 towards 0 ends near -24; a jump would give 0 at once.
    EXPECT_LT(left[0]->offsetMax().y, -1.0f);  // gliding, not jumping
    Frames(90);
    EXPECT_NEAR(left[0]->offsetMax().y, 0.0f, 1e-3f);
    EXPECT_NEAR(left[1]->offsetMax().y, -30.0f, 1e-3f);
    EXPECT_EQ(popLog->transform()->childCount(), 2);
}

TEST_F(PopLogTest, LinesMoveAndFadeOnRealTimeWhilePaused) {
    PopLog* popLog = MakeLog();
    ASSERT_NE(popLog, nullptr);
    PopLog::Log("paused");
    Pop* line = popLog->lines().at(0);
    // Read from the line and not written as a number, so the test holds for whatever life the
    // template gives.
    const float life = line->alpha;
    engine::Time::SetTimeScale(0.0f);
    // 30 frames of 1/60 s are half a second. Alpha drops by 0.5, so it doubles as the seconds the
    // line has left.
    Frames(30);
    EXPECT_NEAR(line->alpha, life - 0.5f, 1e-4f);
    EXPECT_NEAR(line->GetComponent<engine::Text>()->color().a, life - 0.5f, 1e-4f);
    // Its whole life later it is gone.
    Frames(static_cast<int>(life * 60.0f));
    // Half a second more than the line's life has passed by now, so the line pointer must not be
    // used any more.
    EXPECT_TRUE(popLog->lines().empty());
    // Children are counted a frame later than the list, which gives the line's object time to
    // leave the hierarchy.
    Frames(1);
    EXPECT_EQ(popLog->transform()->childCount(), 0);
}

}  // namespace
