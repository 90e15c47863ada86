/*
 * Checks a button that reports a press at the moment the pointer is lifted, judging it by the
 * distance between the press and lift points. One test calls the pointer handlers directly with
 * chosen positions, while the other sends touches through the input driver and runs whole frames,
 * so the event dispatch takes part too. Both read the result from fired_, which the listener added
 * in SetUp raises on each onClick.
 */
#include "game/menus/QuickPressButton.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

using menus_test::MenuTest;

// A 100 by 100 pixel button in the middle of a 640 by 360 screen.
class QuickPressButtonTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        engine::Runtime::Get().CreateEmptyScene("Test");
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        auto* go = engine::GameObject::Create("Quick", canvas->transform());
        go->AddComponent<engine::RectTransform>()->SetSizeDelta({100, 100});
        go->AddComponent<engine::Image>();
        button_ = go->AddComponent<QuickPressButton>();
        button_->onClick.AddListener([this] { ++fired_; });
    }
    // The input has to be fed in after BeginFrame and before RunFrame, so that the frame being run
    // is the one that handles it.
    static void FrameWith(const std::function<void()>& input) {
        engine::Input::Driver::BeginFrame(1.0f / 60.0f);
        input();
        engine::Runtime::Get().RunFrame(1.0f / 60.0f);
    }

    QuickPressButton* button_ = nullptr;
    int fired_ = 0;
};

TEST_F(QuickPressButtonTest, ItFiresWhenLiftedCloseToWhereItWentDown) {
    struct Case {
        const char* what;
        engine::Vector2 down, up;
        float maximumDistance;
        bool interactable;
        bool fires;
    };
    // The limit is strict: with a limit of 1, a wobble of (0.6, 0.5) is about 0.78 pixels and
    // fires, while a lift exactly 1 pixel away does not. The button's edges, x from 270 to 370,
    // play no part: a lift at 400 fires because 80 is under 100, and 290 to 350 does not because
    // 60 is over 40.
    const Case cases[] = {
        {"lifted where pressed", {320, 180}, {320, 180}, 1, true, true},
        {"a small wobble", {320, 180}, {320.6f, 180.5f}, 1, true, true},
        {"exactly the distance", {320, 180}, {321, 180}, 1, true, false},
        {"slid off the button, lifted within reach", {320, 180}, {400, 180}, 100, true, true},
        {"travelled too far, though over the button", {290, 180}, {350, 180}, 40, true, false},
        {"not interactable", {320, 180}, {320, 180}, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same button serves all the cases, so the counter and both settings are put back for
        // each one.
        fired_ = 0;
        button_->maximumDistance = c.maximumDistance;
        button_->SetInteractable(c.interactable);
        engine::PointerEventData e;
        e.position = c.down;
        button_->OnPointerDown(e);
        e.position = c.up;
        button_->OnPointerUp(e);
        EXPECT_EQ(fired_, c.fires ? 1 : 0);
        button_->OnPointerClick(e);
        EXPECT_EQ(fired_, c.fires ? 1 : 0) << "the ordinary click adds nothing";
    }
}

TEST_F(QuickPressButtonTest, AFingerThatSlidesOffAndComesBackStillPresses) {
    button_->maximumDistance = 5;
    FrameWith([] { engine::Input::Driver::TouchDown(1, {320, 180}); });
    FrameWith([] { engine::Input::Driver::TouchMove(1, {500, 300}); });
    // The way in between does not count: this point is about 2.2 pixels from the press, under the
    // limit of 5, although the finger was 180 pixels to the right a frame earlier.
    FrameWith([] { engine::Input::Driver::TouchMove(1, {322, 181}); });
    FrameWith([] { engine::Input::Driver::TouchUp(1, {322, 181}); });
    EXPECT_EQ(fired_, 1);

    // The counter is not reset, so a press that is refused shows as a count that stays at 1. Here
    // the lift is 40 pixels away against the limit of 5.
    FrameWith([] { engine::Input::Driver::TouchDown(1, {300, 180}); });
    FrameWith([] { engine::Input::Driver::TouchMove(1, {340, 180}); });
    FrameWith([] { engine::Input::Driver::TouchUp(1, {340, 180}); });
    EXPECT_EQ(fired_, 1) << "lifted over the button but too far from the press";
}

}  // namespace
