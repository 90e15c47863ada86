/*
 * Exercises a paged strip of sections through its public calls, its arrow buttons and simulated
 * mouse drags. Construct has to come first in a test, since it adds the sections and sets the page
 * width; with the fixture's 200 px template, pages 0, 1 and 2 then rest at x 0, -200 and -400.
 * Index changes take effect at once and reach the listener through the changes list, while the
 * strip itself may need many frames to glide to its place. The tests therefore check the index
 * directly and run frames before they check where the strip settles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/Runtime.h"
#include "tests/framework/ui/CarouselFixture.h"

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

namespace {

TEST_F(CarouselTest, ConstructAppendsSectionsInOrderAndMeasuresThePage) {
    struct Case {
        const char* name;
        bool fullWidth;
        float spacing;
        float stripWidth;
        float expectedWidth;
    };
    // In the first case the page is 200 of template plus 20 of spacing, 220. In the second the
    // section takes the strip's 300, and the spacing of 20 does not add to the page width.
    const Case cases[] = {
        {"template width plus spacing", false, 20.0f, 200.0f, 220.0f},
        {"stretched to the strip", true, 20.0f, 300.0f, 300.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty strip, so that the count of 3 below covers its own
        // sections alone.
        ClearSections();
        carousel->forceChildToFullWidth = c.fullWidth;
        layout->spacing = c.spacing;
        strip->SetSizeDelta({c.stripWidth, 100});
        std::vector<std::pair<int, GameObject*>> seen;
        carousel->Construct(3, [&](int i, GameObject* section) { seen.emplace_back(i, section); });
        ASSERT_EQ(strip->gameObject()->children().size(), 3u);
        ASSERT_EQ(seen.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(seen[static_cast<size_t>(i)].first, i);
            EXPECT_EQ(seen[static_cast<size_t>(i)].second, strip->gameObject()->children()[static_cast<size_t>(i)].get())
                << "section " << i << " is the strip's child " << i;
        }
        EXPECT_FLOAT_EQ(carousel->sectionWidth(), c.expectedWidth);
        auto* first = dynamic_cast<RectTransform*>(seen[0].second->transform());
        EXPECT_FLOAT_EQ(first->rect().width, c.fullWidth ? c.stripWidth : 200.0f);
    }
}

TEST_F(CarouselTest, PagingClampsTellsListenersAndUpdatesTheArrows) {
    carousel->Construct(3);
    EXPECT_FALSE(left->interactable());
    EXPECT_TRUE(right->interactable());

    carousel->PreviousItem();
    EXPECT_EQ(carousel->GetSelectedValue(), 0);
    EXPECT_EQ(changes, (std::vector<int>{0})) << "told even when nothing moved";
    EXPECT_FALSE(left->interactable());
    EXPECT_TRUE(right->interactable());

    right->Press();  // the arrows page through the listeners the carousel added at creation
    right->Press();
    EXPECT_EQ(carousel->GetSelectedValue(), 2);
    EXPECT_TRUE(left->interactable());
    EXPECT_FALSE(right->interactable());
    // The button is no longer interactable on the last page, so this press adds no entry. The
    // direct NextItem call after it is clamped at 2 but still reports, which is why the list ends
    // in 2, 2.
    right->Press();  // no longer usable: nothing
    carousel->NextItem();
    EXPECT_EQ(carousel->GetSelectedValue(), 2);
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 2, 2}));
    left->Press();
    EXPECT_EQ(carousel->GetSelectedValue(), 1);
}

TEST_F(CarouselTest, OneSectionLeavesBothArrowsUnusable) {
    // The only page is both the first and the last, so neither direction is open.
    carousel->Construct(1);
    EXPECT_FALSE(left->interactable());
    EXPECT_FALSE(right->interactable());
}

TEST_F(CarouselTest, NoSectionsKeepTheIndexAtZero) {
    carousel->Construct(0);
    // With no sections the last index would be -1, so clamping has to settle on 0 both for a step
    // and for a jump.
    carousel->NextItem();
    EXPECT_EQ(carousel->GetSelectedValue(), 0);
    carousel->SetIndex(4, false);
    EXPECT_EQ(carousel->GetSelectedValue(), 0);
    EXPECT_FLOAT_EQ(StripX(), 0.0f);
}

TEST_F(CarouselTest, SetIndexJumpsToTheClampedPageAndReportsTheRequest) {
    carousel->Construct(3);
    // The y of 12 is there to show that a jump changes x and leaves the strip's height alone.
    strip->SetAnchoredPosition({0, 12});
    carousel->SetIndex(7, false);
    EXPECT_EQ(carousel->GetSelectedValue(), 2);
    // The listener gets the requested 7 although page 2 was selected. Code that needs the actual
    // page has to read GetSelectedValue.
    EXPECT_EQ(changes, (std::vector<int>{7}));
    EXPECT_EQ(strip->anchoredPosition(), (Vector2{-400.0f, 12.0f}));
    EXPECT_FALSE(right->interactable());

    carousel->SetIndex(0, true);
    EXPECT_FLOAT_EQ(StripX(), -400.0f) << "animated: the strip is left where it is";
    Frame();
    // The gap from -400 to page 0 is 400, and one frame closes a fifth of it: 80, which leaves
    // -320.
    EXPECT_NEAR(StripX(), -320.0f, 1e-3) << "and glides from there";
}

TEST_F(CarouselTest, PageModeGlidesAFifthOfTheGapPerSixtiethOfScaledTime) {
    carousel->Construct(3);
    carousel->NextItem();
    Frame();
    EXPECT_NEAR(StripX(), -40.0f, 1e-3);
    // After the first frame 160 px remain of the 200. A frame of 1/30 s closes 0.4 of that, 64 px,
    // so the strip stands at -104.
    Frame(1.0f / 30.0f);
    EXPECT_NEAR(StripX(), -40.0f - 160.0f * 0.4f, 1e-3) << "a frame twice as long closes twice as much";
    const float before = StripX();
    engine::Time::SetTimeScale(0.0f);
    Frame();
    EXPECT_FLOAT_EQ(StripX(), before) << "frozen game time holds the strip";
    engine::Time::SetTimeScale(1.0f);
    // Each frame leaves four fifths of the gap, so after 120 frames the rest is far below the
    // tolerance of 0.01.
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(StripX(), -200.0f, 0.01);
}

TEST_F(CarouselTest, ReleasingADragTurnsThePageByTheFlickOrByWhereTheFingerLeftTheStrip) {
    struct Case {
        const char* name;
        std::vector<float> moves;  // x moves of the mouse, one frame each, while held
        int holdFrames;            // frames held still before the release
        int expected;
    };
    // An expected value of -1 means that the start page is kept. The last two cases make the same
    // 40 px of movement and differ only in the 90 still frames before the release, which is enough
    // to change the outcome.
    const Case cases[] = {
        {"a flick whose last frame moved 60 px left", {-10, -20, -60}, 0, 1},
        {"a flick to the right from page 1", {10, 60}, 0, 0},
        {"a slow drag released after the strip caught up", {-5, -5, -5, -5, -5, -5, -5, -5}, 90, -1},
        {"a slow drag released before the strip caught up", {-5, -5, -5, -5, -5, -5, -5, -5}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSections();
        carousel->Construct(3);
        // A first move to the right starts the case on page 1, so that there is an earlier page to
        // turn to; the other cases start on page 0.
        const bool fromOne = c.moves.front() > 0;
        carousel->SetIndex(fromOne ? 1 : 0, false);
        const int start = carousel->GetSelectedValue();
        Vector2 p{400, 300};
        MouseDown(p);
        for (float dx : c.moves) {
            p.x += dx;
            MouseTo(p);
        }
        for (int i = 0; i < c.holdFrames; ++i) MouseTo(p);
        MouseUp(p);
        EXPECT_FALSE(carousel->dragMode());
        EXPECT_EQ(carousel->GetSelectedValue(), c.expected < 0 ? start : c.expected);
        for (int i = 0; i < 120; ++i) Frame();
        EXPECT_NEAR(StripX(), -200.0f * static_cast<float>(carousel->GetSelectedValue()), 0.05f)
            << "the strip settles on the selected page";
    }
}

TEST_F(CarouselTest, FreeModeFollowsTheFingerWithinTheSectionsAndKeepsTheIndex) {
    carousel->Construct(3);
    carousel->snapToContent = false;
    Vector2 p{400, 300};
    MouseDown(p);
    for (int i = 0; i < 10; ++i) {
        p.x += 40;  // right of the first section: nowhere to go
        MouseTo(p);
    }
    // The strip trails the pointer, so still frames let it come to rest before its position is
    // checked.
    for (int i = 0; i < 60; ++i) MouseTo(p);
    EXPECT_NEAR(StripX(), 0.0f, 1e-3);
    for (int i = 0; i < 40; ++i) {
        p.x -= 40;  // 800 px of finger, 400 of strip: the last section is the stop
        MouseTo(p);
    }
    for (int i = 0; i < 120; ++i) MouseTo(p);
    // Three sections of 200 px put the last one at -400, where the strip has to stop however far
    // the pointer goes on.
    EXPECT_NEAR(StripX(), -400.0f, 0.05f);
    MouseUp(p);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(StripX(), -400.0f, 0.05f) << "no snapping in free mode";
    // Free dragging moves only the strip. The index stays at 0 with no report, so switching page
    // mode back on makes the strip return all the way from -400 to 0.
    EXPECT_EQ(carousel->GetSelectedValue(), 0);
    EXPECT_TRUE(changes.empty());

    carousel->snapToContent = true;
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(StripX(), 0.0f, 0.05f) << "page mode glides back to the selected page";
}

}  // namespace
