/*
 * Drives a slider through its setters and through simulated touches on an 800x600 screen. The
 * fixture builds it from nested rectangles and records the values it announces, so the tests can
 * check the value, the announcements and the anchors of fill and handle against each other. The
 * record is emptied before a step whose announcements are counted alone.
 */
#include <gtest/gtest.h>

#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class SliderTest : public UiTest {
protected:
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> changes;

    void SetUp() override {
        UiTest::SetUp();
        Canvas* canvas = MakeCanvas("Canvas");
        // 200 wide, centred on the screen: its track runs from x = 300 to x = 500.
        RectTransform* root = MakeRect("Slider", canvas, {0, 0}, {0, 0}, {400, 300}, {200, 20});
        root->gameObject()->AddComponent<Image>();
        // Stretched over its parent with no extra size, so this area is also 200 pixels wide.
        RectTransform* fillArea = MakeRect("Fill Area", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        fill = MakeRect("Fill", fillArea, {0, 0}, {0, 1}, {0, 0}, {0, 0});
        fill->gameObject()->AddComponent<Image>();
        RectTransform* handleArea = MakeRect("Handle Area", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // Both x anchors are equal, so the handle keeps its width of 10 and is centred on the
        // anchor that the slider moves.
        handle = MakeRect("Handle", handleArea, {0, 0}, {0, 1}, {0, 0}, {10, 0});
        handle->gameObject()->AddComponent<Image>();
        slider = root->gameObject()->AddComponent<Slider>();
        slider->SetFillRect(fill);
        slider->SetHandleRect(handle);
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
        Frame();
    }
};

TEST_F(SliderTest, ValuesClampAndEveryChangeIsAnnouncedOnce) {
    struct Case {
        float min, max;
        bool whole;
        float set;
        float value;
        bool announced;
    };
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f, true},
        {0, 1, false, 0.25f, 0.25f, false},  // the same value again: nothing
        {0, 1, false, 7.0f, 1.0f, true},
        {0, 1, false, -3.0f, 0.0f, true},
        {0, 10, true, 3.4f, 3.0f, true},
        {0, 10, true, 3.2f, 3.0f, false},    // rounds to the value it has
        {-5, 5, false, -6.0f, -5.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "] set " << c.set);
        slider->SetMinValue(c.min);
        slider->SetMaxValue(c.max);
        slider->SetWholeNumbers(c.whole);
        // The cases share one slider, and each starts from the value the last one left. New limits
        // can move that value and announce it, so the list is emptied only after they are set.
        changes.clear();
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.value);
        if (c.announced) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_FLOAT_EQ(changes[0], c.value);
        } else {
            EXPECT_TRUE(changes.empty());
        }
    }

    // Lowering the maximum below the value pulls the value down and says so.
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    slider->SetWholeNumbers(false);
    slider->SetValue(0.8f);
    changes.clear();
    slider->SetMaxValue(0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_EQ(changes, std::vector<float>{0.5f});
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1.0f) << "full bar";

    // The range is now 0 to 0.5, so 0.25 is half way and both anchors go to 0.5. The list still
    // holds just the one entry from lowering the maximum.
    slider->SetValueWithoutNotify(0.25f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.5f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.5f);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SliderTest, PressingAndDraggingSetTheValueWhenInteractable) {
    // With a range of 10 over 200 pixels, x = 350 gives 50 / 200 * 10 = 2.5 and x = 455 gives 155
    // / 200 * 10 = 7.75.
    slider->SetMaxValue(10);
    FrameWith([] { Input::Driver::TouchDown(0, {350, 300}); });  // a quarter along the track
    EXPECT_NEAR(slider->value(), 2.5f, 1e-3f);
    FrameWith([] { Input::Driver::TouchMove(0, {455, 305}); });
    EXPECT_NEAR(slider->value(), 7.75f, 1e-3f);
    FrameWith([] { Input::Driver::TouchMove(0, {900, 300}); });  // past the end, and off the slider
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    FrameWith([] { Input::Driver::TouchUp(0, {900, 300}); });
    // One entry for each touch that changed the value; raising the maximum and lifting the finger
    // must add none.
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 7.75f, 10.0f}));
    // Corner 0 lies on the left edge, so half the handle's width is added to reach its centre.
    EXPECT_NEAR(handle->GetWorldCorners()[0].x + 5.0f, 500.0f, 1e-3f) << "the handle sits at the end";

    slider->SetInteractable(false);
    changes.clear();
    // At x = 320 an interactable slider would go to 1, so an unchanged 10 shows that the touch was
    // ignored.
    FrameWith([] { Input::Driver::TouchDown(0, {320, 300}); });
    FrameWith([] { Input::Driver::TouchMove(0, {340, 300}); });
    FrameWith([] { Input::Driver::TouchUp(0, {340, 300}); });
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
}

}  // namespace
