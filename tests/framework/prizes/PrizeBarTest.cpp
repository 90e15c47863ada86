/*
 * Drives a prize bar frame by frame through a fill or a cooldown, and checks a composed button
 * that waits for an ad. A fill starts in SetBarContents, pauses at milestones, stops at the target
 * or the bar's end, and then turns the next button on, which is the signal the tests wait for.
 * SetBarCooldown shows a waiting text instead, worked out from the replaceable clock
 * PrizeBar::now. The bar is rebuilt for each test, but that clock is static and outlives it.
 */
#include "framework/prizes/PrizeBar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/prizes/ComposedButton.h"
#include "framework/prizes/PrizeTypes.h"
#include "framework/ui/ProgressBar.h"

namespace {

using engine::GameObject;

// A prize bar built in code, open at once (no popup manager, no animator), filling one unit a frame.
class PrizeBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::RegisterType<OrvandiLib::UI::ProgressBar>();
        OrvandiLib::RegisterPrizeTypes();
        engine::Time::SetTimeScale(1.0f);
        engine::Runtime::Get().CreateEmptyScene("Test");
        root_ = GameObject::Create("PrizeBar");
        root_->AddComponent<engine::RectTransform>();
        bar_ = root_->AddComponent<PrizeBar>();
        auto* fill = GameObject::Create("Bar", root_->transform());
        fill->AddComponent<engine::RectTransform>();
        bar_->progressBar = fill->AddComponent<OrvandiLib::UI::ProgressBar>();
        bar_->waitBar = GameObject::Create("Wait", root_->transform());
        bar_->waitBarText = bar_->waitBar->AddComponent<engine::Text>();
        bar_->nextButton = GameObject::Create("Next", root_->transform())->AddComponent<engine::Button>();
        bar_->speed = 60.0f;
        root_->SetActive(true);
        Frame();
        bar_->OpenPopup();
    }
    void TearDown() override {
        // A fixed time set by one test would otherwise carry over into the next.
        PrizeBar::now = [] { return PrizeBar::Clock::now(); };
        engine::Runtime::Get().Reset();
    }
    static void Frame() { engine::Runtime::Get().RunFrame(1.0f / 60.0f); }
    // Frames until the next button comes on (at most 10 s).
    int FramesUntilNext() {
        // A bar that gets stuck gives 600 here instead of an endless loop.
        int n = 0;
        while (!bar_->nextButton->interactable() && n < 600) {
            Frame();
            ++n;
        }
        return n;
    }

    GameObject* root_ = nullptr;
    PrizeBar* bar_ = nullptr;
};

TEST_F(PrizeBarTest, AFillStopsAtTheTargetOrAtAFullBarAndReportsOnlyARealOverflow) {
    struct Case {
        float from, increase;
        float stopsAt;
        bool overflowReported;
        float overflow;
    };
    // 80 + 30 = 110 stops at 100 and reports 10, while 20 + 30 stops at 50 and reports nothing. 70
    // + 30 fills the bar exactly and still calls back, with 0.
    const Case cases[] = {{80, 30, 100, true, 10}, {20, 30, 50, false, 0}, {70, 30, 100, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + c.increase);
        // Each case gets a new bar. These extra calls nest inside the fixture's own SetUp and
        // TearDown, and the TearDown at the loop's end resets the runtime while overflows, which
        // the bar's callback refers to, still exists.
        SetUp();
        std::vector<float> overflows;
        bar_->SetBarContents(c.from, 100.0f, c.increase, nullptr, [&](float o) { overflows.push_back(o); });
        EXPECT_FALSE(bar_->nextButton->interactable());
        EXPECT_FALSE(bar_->waitBar->activeSelf());
        EXPECT_FLOAT_EQ(bar_->progressBar->maxValue, 100.0f);
        EXPECT_FLOAT_EQ(bar_->progressBar->value, c.from);
        int frames = FramesUntilNext();
        EXPECT_NEAR(frames, c.stopsAt - c.from, 2.0);
        EXPECT_GE(bar_->barPositionNow(), c.stopsAt);
        EXPECT_LT(bar_->barPositionNow(), c.stopsAt + 1.01f);
        ASSERT_EQ(overflows.size(), c.overflowReported ? 1u : 0u);
        if (c.overflowReported) {
            EXPECT_FLOAT_EQ(overflows[0], c.overflow);
        }
        EXPECT_TRUE(bar_->IsOpen()) << "waits for next";
        TearDown();
    }
}

TEST_F(PrizeBarTest, MilestonesRunInOrderOnceEachWhileTheBarWaits) {
    // The index handed to the callback is the position in this list, not the order of arrival:
    // 0.25 is index 1 and comes at 25, 0.5 is index 0 and comes at 50. The fill ends at 20 + 40 =
    // 60, short of the 90 that 0.9 needs.
    bar_->milestones = {0.5f, 0.25f, 0.9f};
    struct Seen {
        int index;
        float at;
    };
    std::vector<Seen> seen;
    PrizeBar* bar = bar_;
    // The captures live in the lambda object and not in the coroutine's own frame, so that object
    // has to outlive the routine's three frames of waiting.
    bar_->SetBarContents(
        20.0f, 100.0f, 40.0f,
        [&seen, bar](int index) -> engine::Routine {
            seen.push_back({index, bar->barPositionNow()});
            for (int i = 0; i < 3; ++i) co_await engine::NextFrame{};
            EXPECT_FLOAT_EQ(bar->barPositionNow(), seen.back().at) << "the bar does not move on meanwhile";
        },
        nullptr);
    FramesUntilNext();
    ASSERT_EQ(seen.size(), 2u) << "0.9 of the bar is never reached";
    EXPECT_EQ(seen[0].index, 1);
    EXPECT_NEAR(seen[0].at, 24.5f, 1.01f);
    EXPECT_EQ(seen[1].index, 0);
    EXPECT_NEAR(seen[1].at, 49.5f, 1.01f);
}

TEST_F(PrizeBarTest, NextPressedDuringTheFillClosesThePopupWhenTheFillIsDone) {
    bar_->SetBarContents(20.0f, 100.0f, 30.0f, nullptr, nullptr);
    for (int i = 0; i < 10; ++i) Frame();
    // About 10 of the 30 units are done here. The press is remembered and takes effect when the
    // fill ends.
    bar_->PressNext();
    EXPECT_TRUE(bar_->IsOpen());
    FramesUntilNext();
    Frame();
    Frame();
    EXPECT_FALSE(bar_->IsOpen()) << "closed without another press";
}

TEST_F(PrizeBarTest, WithoutNextTheFullBarStaysOpen) {
    bar_->SetBarContents(90.0f, 100.0f, 30.0f, nullptr, nullptr);
    FramesUntilNext();
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_TRUE(bar_->IsOpen());
    bar_->PressNext();  // what the template's next button does
    Frame();
    Frame();
    EXPECT_FALSE(bar_->IsOpen());
}

TEST_F(PrizeBarTest, TheCooldownTextDropsWholeDaysAndTruncatesItsParts) {
    using namespace std::chrono;
    struct Case {
        int hours;
        PrizeBar::Clock::duration since;
        const char* text;
    };
    // 30 h less 0.5 s is 29 h 59 min 59.5 s, and dropping one day leaves 5H 59M 59S. Parts are cut
    // toward zero, so 61.5 s past the end gives -1M -1S with no clamping, and a full 24 h shows as
    // 0H.
    const Case cases[] = {
        {30, milliseconds(500), "WAIT FOR NEXT BAR: 5H 59M 59S"},
        {4, seconds(0), "WAIT FOR NEXT BAR: 4H 0M 0S"},
        {24, seconds(0), "WAIT FOR NEXT BAR: 0H 0M 0S"},
        {1, minutes(61) + milliseconds(1500), "WAIT FOR NEXT BAR: 0H -1M -1S"},
        {2, minutes(30) + milliseconds(999), "WAIT FOR NEXT BAR: 1H 29M 59S"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrizeBar::CooldownText(c.hours, c.since), c.text);
    }
}

TEST_F(PrizeBarTest, TheCooldownShowsTheTimeLeftAndNextClosesOnce) {
    const auto start = PrizeBar::Clock::now();
    // The clock stands still half a second after the start, so the text does not depend on how
    // fast the test runs.
    PrizeBar::now = [start] { return start + std::chrono::milliseconds(500); };
    bar_->hoursCooldown = 30;
    int closes = 0;
    bar_->OnClose.Add([&](PopupWindow*, const PopupWindow::EventArgs&) { ++closes; });
    bar_->SetBarCooldown(start);
    // A repeated call must not hook up the next button twice; the count of closes below would show
    // it.
    bar_->SetBarCooldown(start);
    EXPECT_TRUE(bar_->waitBar->activeSelf());
    EXPECT_FALSE(bar_->progressBar->gameObject()->activeSelf());
    EXPECT_TRUE(bar_->nextButton->interactable());
    Frame();
    EXPECT_EQ(bar_->waitBarText->text(), "WAIT FOR NEXT BAR: 5H 59M 59S");
    bar_->nextButton->onClick.Invoke();
    EXPECT_FALSE(bar_->IsOpen());
    EXPECT_EQ(closes, 1) << "setting the cooldown twice does not close it twice";
}

TEST_F(PrizeBarTest, AMarkerStandsAtEachMilestoneOnTheBarsTopEdge) {
    // The markers come from a template; without one the bar says so once.
    engine::LogCapture log;
    bar_->milestones = {0.25f, 0.5f};
    Frame();
    Frame();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(bar_->markers().empty());

    auto marker = std::make_shared<engine::Prefab>(std::make_unique<GameObject>("Marker"));
    marker->root()->AddComponent<engine::RectTransform>();
    bar_->milestoneObjectPrefab = marker;
    bar_->milestoneHeight = 6.0f;
    Frame();
    ASSERT_EQ(bar_->markers().size(), 2u);
    // A marker is placed by its anchor: x is the milestone's share of the width, y = 1 is the top
    // edge, and milestoneHeight is the offset from there.
    EXPECT_FLOAT_EQ(bar_->markers()[1]->anchorMin().x, 0.5f);
    EXPECT_FLOAT_EQ(bar_->markers()[1]->anchorMax().y, 1.0f);
    EXPECT_FLOAT_EQ(bar_->markers()[1]->anchoredPosition().y, 6.0f);
    // Changing the list is enough; the next frame brings the markers into line with it, here from
    // two to one.
    bar_->milestones = {0.75f};
    Frame();
    ASSERT_EQ(bar_->markers().size(), 1u);
    EXPECT_FLOAT_EQ(bar_->markers()[0]->anchorMin().x, 0.75f);
}

TEST(ComposedButtonTest, TheButtonWaitsForItsOfferWithASpinnerAndALoadingLine) {
    engine::Runtime::Get().Reset();
    OrvandiLib::RegisterPrizeTypes();
    engine::Runtime::Get().CreateEmptyScene("Test");
    auto* go = GameObject::Create("AdButton");
    auto* button = go->AddComponent<engine::Button>();
    auto* composed = go->AddComponent<OrvandiLib::Prizes::ComposedButton>();
    composed->adLoadingImage = GameObject::Create("Spinner", go->transform());
    auto* line = GameObject::Create("Line", go->transform());
    composed->secondaryTextUI = line->AddComponent<engine::Text>();
    composed->secondaryText = "Assista um vídeo";
    line->SetActive(false);
    engine::Runtime::Get().RunFrame(1.0f / 60.0f);
    EXPECT_TRUE(button->interactable());
    EXPECT_FALSE(composed->adLoadingImage->activeSelf());
    EXPECT_EQ(composed->secondaryTextUI->text(), "Assista um vídeo");

    // While the offer loads, "Loading Ad" takes the place of the configured text and the button
    // cannot be pressed; the configured text returns once the offer is there.
    composed->SetRewardedLoaded(false);
    engine::Runtime::Get().RunFrame(1.0f / 60.0f);
    EXPECT_FALSE(button->interactable());
    EXPECT_TRUE(composed->adLoadingImage->activeSelf());
    EXPECT_TRUE(line->activeSelf());
    EXPECT_EQ(composed->secondaryTextUI->text(), "Loading Ad");

    composed->SetRewardedLoaded(true);
    engine::Runtime::Get().RunFrame(1.0f / 60.0f);
    EXPECT_TRUE(button->interactable());
    EXPECT_FALSE(composed->adLoadingImage->activeSelf());
    EXPECT_EQ(composed->secondaryTextUI->text(), "Assista um vídeo");
    engine::Runtime::Get().Reset();
}

}  // namespace
