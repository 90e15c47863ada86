/*
 * Runs the prize popup from opening to release, with prefabs and a catalog written as JSON before
 * the popup manager is made. Open() gives the popup its prize and overlay; a click on a button
 * then grants first, plays the holder's opening if the prize is hidden, shows the overlay, and at
 * the end closes the popup and calls onPrizeClosed. The tests step frames between these stages and
 * read the prize's counters, the overlay's canvas and the log.
 */
#include "framework/prizes/PrizePopup.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/prizes/OverlayPopup.h"
#include "framework/prizes/PrizeTypes.h"
#include "tests/framework/popup/PopupFixture.h"
#include "tests/framework/prizes/PrizeTestSupport.h"

namespace {

using nlohmann::json;
using OrvandiLib::Popup::PopupManager;
using prize_test::CountingBoost;
using prize_test::CountingPrize;
using prize_test::MakePrize;
using Params = PrizePopup::PrizePopupParameters<CountingPrize>;

// A reference in the prefab format: an object path and, if asked for, the component on that
// object.
json Ref(const std::string& path, const std::string& component = "") {
    json r = {{"ref", path}};
    if (!component.empty()) r["component"] = component;
    return r;
}

// The popup test content plus a prize popup (holder animator with "Hidden" and "Open", whose end is left to
// the test) and an overlay popup.
class PrizePopupTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        OrvandiLib::RegisterPrizeTypes();
        // Open runs for 0.5 s and its clip carries no event, so time alone does not end the
        // reveal.
        Write("prefabs/Holder.controller.json",
              {{"defaultState", "Shown"},
               {"states", {{{"name", "Shown"}}, {{"name", "Hidden"}}, {{"name", "Open"}, {"clip", {{"length", 0.5}}}}}}});
        // The click is tied to a popup method by its name in a string, so renaming ClickAdButton
        // or ClickNormalButton means changing these strings too.
        auto button = [](const std::string& name, const std::string& method) {
            json call = {{"target", Ref("PrizePopup", "PrizePopup")}, {"method", method}};
            json components = json::array();
            components.push_back({{"type", "RectTransform"}});
            components.push_back({{"type", "Image"}});
            components.push_back({{"type", "Button"}, {"onClick", json::array({call})}});
            components.push_back({{"type", "ComposedButton"}});
            return json{{"name", name}, {"components", components}};
        };
        Write("prefabs/PrizePopup.prefab.json",
              {{"name", "PrizePopup"},
               {"components",
                {Stretch(),
                 {{"type", "Image"}},
                 {{"type", "Animator"}, {"controller", "prefabs/Popup.controller.json"}, {"updateMode", "UnscaledTime"}},
                 {{"type", "PrizePopup"},
                  {"prizeHolderAnimator", Ref("PrizePopup/Holder", "Animator")},
                  {"adButton", Ref("PrizePopup/Ad", "ComposedButton")},
                  {"normalButton", Ref("PrizePopup/Normal", "ComposedButton")},
                  {"prizeImage", Ref("PrizePopup/Holder/Image", "Image")}}}},
               {"children",
                {{{"name", "Holder"},
                  {"components",
                   {{{"type", "RectTransform"}},
                    {{"type", "Animator"}, {"controller", "prefabs/Holder.controller.json"}, {"updateMode", "UnscaledTime"}}}},
                  {"children", {{{"name", "Image"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}}}}},
                 button("Ad", "ClickAdButton"),
                 button("Normal", "ClickNormalButton")}}});
        Write("prefabs/Overlay.prefab.json",
              {{"name", "Overlay"},
               {"components",
                {Stretch(),
                 {{"type", "Image"}},
                 {{"type", "Animator"}, {"controller", "prefabs/Popup.controller.json"}, {"updateMode", "UnscaledTime"}},
                 {{"type", "OverlayPopup"}, {"prizeImage", Ref("Overlay/Image", "Image")}}}},
               {"children", {{{"name", "Image"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}}}}});
        // Popups/Test has an address but is not under the popups label; one case below passes it
        // as an overlay of the wrong kind.
        Write("catalog.json", {{"addresses",
                                {{"Popups/Prize", "prefabs/PrizePopup.prefab.json"},
                                 {"Popups/Overlay", "prefabs/Overlay.prefab.json"},
                                 {"Popups/Test", "prefabs/TestPopup.prefab.json"}}},
                               {"labels", {{"popups", {"Popups/Prize", "Popups/Overlay"}}}}});
        manager_ = MakeManager();
        prize_ = MakePrize<CountingPrize>("coins");
        prize_->itemIcon = std::make_shared<engine::Sprite>();
    }

    // Opens the popup through the manager, hands it the prize and counts its closing in
    // closedCalls_. If it does not open as a PrizePopup, the failure is recorded and null
    // returned, so callers must check before using the result.
    PrizePopup* Open(const Params& params, engine::AssetReference overlay = {"Popups/Overlay"}) {
        PrizePopup* popup = dynamic_cast<PrizePopup*>(OpenAndWait(manager_, "Popups/Prize", 60));
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        popup->SetPrize(params, overlay);
        popup->onPrizeClosed = [this] { ++closedCalls_; };
        Frames(10);  // past the opening animation
        return popup;
    }
    // modification stays unset, so a boosted prize from here has nothing to apply until the test
    // supplies it.
    Params Plain(bool free, bool boosted = false, bool hidden = false) {
        Params p;
        p.prize = prize_;
        p.isPrizeFree = free;
        p.isPrizeBoosted = boosted;
        p.isPrizeHidden = hidden;
        return p;
    }
    // The overlay is looked up on canvas 100, and null means that none is there at the moment.
    OverlayPopup* OpenOverlay() const {
        auto* canvas = manager_->CanvasOf(100);
        return canvas ? canvas->GetComponentInChildren<OverlayPopup>() : nullptr;
    }

    PopupManager* manager_ = nullptr;
    std::shared_ptr<CountingPrize> prize_;
    int closedCalls_ = 0;
};

TEST_F(PrizePopupTest, SetPrizeShowsTheIconAndHidesTheAdButtonOfAFreePrize) {
    PrizePopup* popup = Open(Plain(true));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->prizeImage->sprite(), prize_->itemIcon);
    EXPECT_FALSE(popup->adButton->gameObject()->activeSelf());
    EXPECT_TRUE(popup->normalButton->gameObject()->activeSelf());
    EXPECT_EQ(popup->prizeHolderAnimator->GetCurrentAnimatorStateInfo(0).nameHash,
              engine::AnimatorStringToHash("Shown"));
}

TEST_F(PrizePopupTest, TheNormalButtonClaimsAFreeOrBoostedPrizeAndOtherwiseJustCloses) {
    struct Case {
        const char* name;
        bool free, boosted, withModification;
        int granted, boostedGrants;
        bool overlay;
    };
    // A free prize grants itself. A boosted one is handed to its modification instead, so granted
    // stays 0 and boosted becomes 1; without a modification nothing is granted, yet the overlay
    // still appears. A prize that needs the offer closes with neither a grant nor an overlay.
    const Case cases[] = {
        {"free", true, false, false, 1, 0, true},
        {"needs the offer", false, false, false, 0, 0, false},
        {"boosted", false, true, true, 0, 1, true},
        {"boosted without modification", false, true, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's prize and close counter are shared by the cases, so both start again from
        // zero.
        prize_->granted = 0;
        closedCalls_ = 0;
        Params params = Plain(c.free, c.boosted);
        auto boost = std::make_shared<CountingBoost>();
        if (c.withModification) params.modification = boost;
        engine::LogCapture log;
        PrizePopup* popup = Open(params);
        ASSERT_NE(popup, nullptr);
        popup->ClickNormalButton();
        popup->ClickNormalButton();  // a second press in the same frame grants nothing more
        EXPECT_EQ(prize_->granted, c.granted) << "granted before anything is shown";
        EXPECT_EQ(boost->boosted, c.boostedGrants);
        if (c.boosted && !c.withModification) {
            EXPECT_TRUE(log.Contains("has no modification; nothing is granted"));
        }
        Frames(3);
        EXPECT_EQ(OpenOverlay() != nullptr, c.overlay);
        if (c.overlay) {
            EXPECT_FALSE(popup->adButton->gameObject()->activeSelf());
            EXPECT_FALSE(popup->normalButton->gameObject()->activeSelf());
            EXPECT_EQ(OpenOverlay()->prizeImage->sprite(), prize_->itemIcon);
            EXPECT_EQ(closedCalls_, 0);
            // 3 + 115 = 118 frames after the click the overlay is still up; the 10 that follow
            // carry it past its 2 s, which is 120 frames at 60 a second.
            Frames(115);
            EXPECT_EQ(closedCalls_, 0) << "the overlay shows the prize for 2 s of real time";
            Frames(10);
        }
        EXPECT_EQ(closedCalls_, 1);
        EXPECT_FALSE(popup->IsOpen());
        // The closed callback has already come; the extra frames give the manager time to let go
        // of both popups.
        Frames(20);
        EXPECT_EQ(manager_->openPopupCount(), 0u) << "both popups are released";
    }
}

TEST_F(PrizePopupTest, AHiddenPrizeWaitsForTheEndOfItsOpeningBeforeTheOverlay) {
    PrizePopup* popup = Open(Plain(false, false, true));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->prizeHolderAnimator->GetCurrentAnimatorStateInfo(0).nameHash,
              engine::AnimatorStringToHash("Hidden"));
    // The ad button grants at once, before the reveal, so the prize is not lost if the popup goes
    // away meanwhile.
    popup->ClickAdButton();
    EXPECT_EQ(prize_->granted, 1);
    // 60 frames are well past the 0.5 s of the Open clip, yet the popup goes on waiting for
    // FinishPrizeOpenAnimator.
    Frames(60);
    EXPECT_EQ(popup->prizeHolderAnimator->GetCurrentAnimatorStateInfo(0).nameHash,
              engine::AnimatorStringToHash("Open"));
    EXPECT_EQ(OpenOverlay(), nullptr) << "nothing ends the opening until its animation event";
    popup->FinishPrizeOpenAnimator();
    Frames(3);
    EXPECT_NE(OpenOverlay(), nullptr);
}

TEST_F(PrizePopupTest, APopupClosedDuringItsRevealSaysSoAndLeavesNothingBehind) {
    PrizePopup* popup = Open(Plain(false, false, true));
    ASSERT_NE(popup, nullptr);
    popup->ClickAdButton();
    Frames(5);
    // Capturing starts after the click, so the single warning comes from the interrupted reveal.
    engine::LogCapture log;
    // Closed five frames into the reveal: the grant stands, the overlay is skipped, and
    // onPrizeClosed still runs once.
    popup->ClosePopup();
    Frames(30);
    EXPECT_TRUE(log.Contains("was closed during its reveal"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(closedCalls_, 1) << "the opener still hears that the popup is gone";
    EXPECT_EQ(prize_->granted, 1);
    EXPECT_EQ(OpenOverlay(), nullptr);
    EXPECT_EQ(manager_->openPopupCount(), 0u);
    EXPECT_EQ(engine::GameObject::Find("PopupManager/Canvas 100/Preto"), nullptr) << "no touch blocker is left";
}

TEST_F(PrizePopupTest, BadPrizesAndOverlaysAreNamedAndThePopupStillCloses) {
    struct Case {
        const char* name;
        bool noIcon;
        const char* overlay;
        const char* message;
    };
    // Each case breaks one thing and expects its own message, while the popup must still close,
    // report back once and be released.
    const Case cases[] = {
        {"no icon", true, "Popups/Overlay", "has no itemIcon"},
        {"overlay is not an overlay", false, "Popups/Test", "did not open as an OverlayPopup"},
        {"no overlay", false, "", "has no overlay to show the prize in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closedCalls_ = 0;
        // The icon goes before Open, because the popup takes its prize image from it on the way.
        if (c.noIcon) prize_->itemIcon = nullptr;
        engine::LogCapture log;
        PrizePopup* popup = Open(Plain(true), {c.overlay});
        ASSERT_NE(popup, nullptr);
        popup->ClickNormalButton();
        // Long enough for an overlay that does open to run through its 2 s.
        Frames(140);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(closedCalls_, 1);
        Frames(20);
        EXPECT_EQ(manager_->openPopupCount(), 0u);
        // Put back for the next case, which uses the same prize.
        prize_->itemIcon = std::make_shared<engine::Sprite>();
    }
}

}  // namespace
