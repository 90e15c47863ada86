/*
 * Checks which touches count as a swipe and what vector is reported for them. The tests feed
 * finger events in single frames, and the callback stores every reported vector in a list, so an
 * empty list means that no swipe was seen. The time between press and release is controlled by the
 * number of frames run in between.
 */
#include "framework/ui/SwipeDetection.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/UiFixture.h"

using engine::Vector2;

namespace {

class SwipeDetectionTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::RegisterType<SwipeDetection>();
        swipe = engine::GameObject::Create("Swipe")->AddComponent<SwipeDetection>();
        swipe->OnSwiped = [this](Vector2 v) { swipes.push_back(v); };
    }
    // One finger down at `from`, `frames` frames later up at `to`.
    void Touch(int finger, Vector2 from, Vector2 to, int frames) {
        FrameWith([&] { engine::Input::Driver::TouchDown(finger, from); });
        // The loop starts at 1 because the release below takes a frame of its own, so the finger
        // lifts exactly `frames` frames after it landed.
        for (int i = 1; i < frames; ++i) Frame();
        FrameWith([&] { engine::Input::Driver::TouchUp(finger, to); });
        Frame();
    }
    SwipeDetection* swipe = nullptr;
    std::vector<Vector2> swipes;
};

TEST_F(SwipeDetectionTest, AQuickLongEnoughTouchIsASwipeFromStartToEnd) {
    struct Case {
        const char* name;
        Vector2 to;
        int frames;  // at 60 per second
        bool swiped;
    };
    // 30 frames are half a second and 61 are just over one. The last case travels 400 px, so it is
    // the time and not the distance that rules it out.
    const Case cases[] = {
        {"same place", {300, 300}, 10, false},
        {"100 px in half a second", {400, 300}, 30, true},
        {"held past the time limit", {700, 300}, 61, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swipes.clear();
        Touch(0, {300, 300}, c.to, c.frames);
        ASSERT_EQ(swipes.size(), c.swiped ? 1u : 0u);
        if (c.swiped) {
            EXPECT_EQ(swipes[0], c.to - Vector2(300, 300)) << "unnormalised, in pixels";
        }
    }
}

TEST_F(SwipeDetectionTest, SwipesCountRealTimeSoAFrozenGameStillSwipes) {
    engine::Time::SetTimeScale(0.0f);
    Touch(0, {100, 100}, {100, 250}, 20);
    // Time is set running again before the assertion, because a failed ASSERT leaves the test at
    // once and would skip this line.
    engine::Time::SetTimeScale(1.0f);
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_EQ(swipes[0], (Vector2{0, 150}));
}

TEST_F(SwipeDetectionTest, ASecondFingerNeitherStartsNorEndsASwipe) {
    FrameWith([] { engine::Input::Driver::TouchDown(0, {100, 100}); });
    FrameWith([] { engine::Input::Driver::TouchDown(1, {500, 500}); });
    FrameWith([] { engine::Input::Driver::TouchUp(1, {700, 500}); });
    Frame();
    EXPECT_TRUE(swipes.empty()) << "the second finger's quick move is not looked at";
    FrameWith([] { engine::Input::Driver::TouchUp(0, {100, 300}); });
    // The first finger went from (100, 100) to (100, 300), which gives (0, 200). The second
    // finger's path would have given (200, 0).
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_EQ(swipes[0], (Vector2{0, 200})) << "measured from where the first finger began";
}

}  // namespace
