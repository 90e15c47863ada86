/*
 * Checks what the drag detector reports for mouse and touch input. The tests feed input frame by
 * frame, and the callbacks append short strings to one list, so both the order and the horizontal
 * deltas can be compared. The detector comes from the carousel's fixture, whose set-up has to run
 * first because it creates the detector and lets the carousel attach its own callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/ui/CarouselFixture.h"

using engine::Vector2;

namespace {

// What the detector said, in order: "begin", "drag" or "end" with the delta's x.
class DragAreaDetectorTest : public CarouselTest {
protected:
    void SetUp() override {
        CarouselTest::SetUp();
        // The carousel took the listeners at creation; these replace them, as a second owner would.
        detector->OnDragBegin = [this](Vector2, Vector2 d) { said.push_back("begin " + std::to_string(int(d.x))); };
        detector->OnDrag = [this](Vector2, Vector2 d) { said.push_back("drag " + std::to_string(int(d.x))); };
        detector->OnDragEnded = [this](Vector2, Vector2 d) { said.push_back("end " + std::to_string(int(d.x))); };
    }
    std::vector<std::string> said;
};

TEST_F(DragAreaDetectorTest, TheMouseBeginsOnItsFirstMoveDragsOnEveryMoveAndEndsOnRelease) {
    MouseDown({100, 100});
    MouseTo({100, 100});
    EXPECT_TRUE(said.empty()) << "a press without movement tells nobody";
    // The step from 100 to 130 gives "begin 30", so the first movement is reported once, as the
    // begin and not as a drag too. Each delta is measured from the previous position, and the
    // release in place gives "end 0".
    MouseTo({130, 100});
    MouseTo({130, 100});  // still: nothing
    MouseTo({110, 100});
    MouseTo({90, 100});
    MouseUp({90, 100});
    EXPECT_EQ(said, (std::vector<std::string>{"begin 30", "drag -20", "drag -20", "end 0"}));

    said.clear();
    MouseDown({300, 300});
    MouseUp({300, 300});
    Frame();
    EXPECT_TRUE(said.empty()) << "a click is no drag";
}

TEST_F(DragAreaDetectorTest, AFingerIsFollowedLikeTheMouseAndOnlyTheFirstOne) {
    FrameWith([] { engine::Input::Driver::TouchDown(4, {200, 200}); });
    FrameWith([] {
        engine::Input::Driver::TouchMove(4, {240, 200});
        engine::Input::Driver::TouchDown(5, {600, 200});
    });
    FrameWith([] { engine::Input::Driver::TouchMove(5, {500, 200}); });  // the second finger
    FrameWith([] { engine::Input::Driver::TouchMove(4, {250, 200}); });
    FrameWith([] { engine::Input::Driver::TouchUp(4, {250, 200}); });
    // Had the 100 px move of finger 5 been followed, there would be a fourth entry. The assertion
    // also stops the test before the list is indexed out of range.
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0], "begin 40");
    EXPECT_EQ(said[1], "drag 10");
    EXPECT_EQ(said[2].substr(0, 3), "end");
}

TEST_F(DragAreaDetectorTest, HasInputDownSeesTouchesAndTheHeldMouse) {
    EXPECT_FALSE(OrvandiLib::UI::DragAreaDetector::HasInputDown());
    MouseDown({10, 10});
    EXPECT_TRUE(OrvandiLib::UI::DragAreaDetector::HasInputDown());
    MouseUp({10, 10});
    EXPECT_FALSE(OrvandiLib::UI::DragAreaDetector::HasInputDown());
    // The mouse button is up again here, so only the touch can turn the answer true.
    FrameWith([] { engine::Input::Driver::TouchDown(1, {10, 10}); });
    EXPECT_TRUE(OrvandiLib::UI::DragAreaDetector::HasInputDown());
}

}  // namespace
