/*
 * Covers a bar that shows a value against a maximum, together with the number formatting behind
 * its label. In the bar tests SetValue only stores the numbers, and the next frame applies them to
 * the fill image and the label, so each check of the result follows a Frame call. The formatting
 * tests need no canvas: they compare composite format strings and locale names with the expected
 * text and separators.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "framework/ui/ProgressBar.h"

using engine::Image;
using engine::Vector2;
using OrvandiLib::UI::FormatComposite;
using OrvandiLib::UI::NumberCulture;
using OrvandiLib::UI::ProgressBar;

namespace {

class ProgressBarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::RegisterType<ProgressBar>();
        canvas = MakeCanvas("Canvas");
        barRect = MakeRect("Bar", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 40});
        bar = barRect->gameObject()->AddComponent<ProgressBar>();
        // Anchors from 0 to 1 stretch the fill over the 200 x 40 bar, so offsetMax tells how far
        // its top right corner lies from the bar's.
        fillRect = MakeRect("Fill", barRect, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // Both insets start at non-zero values, so a test can tell the edge that was reset from
        // the one left alone.
        fillRect->SetOffsetMax({-8.0f, -6.0f});
        fill = fillRect->gameObject()->AddComponent<Image>();
        bar->fillBar = fill;
    }
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* barRect = nullptr;
    engine::RectTransform* fillRect = nullptr;
    ProgressBar* bar = nullptr;
    Image* fill = nullptr;
};

TEST_F(ProgressBarTest, FillModeSetsTheFillAmountOnTheNextFrameAndResetsTheFarEdge) {
    bar->SetValue(30.0f, 120.0f);
    EXPECT_EQ(fill->fillAmount(), 1.0f) << "SetValue only stores";
    Frame();
    EXPECT_EQ(fill->type(), Image::Type::Filled);
    EXPECT_EQ(fill->fillMethod(), Image::FillMethod::Horizontal);
    // 30 / 120 gives 0.25. Horizontal filling zeroes the right inset and keeps the top one at -6.
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
    EXPECT_EQ(fillRect->offsetMax(), (Vector2{0.0f, -6.0f}));

    bar->vertical = true;
    // The horizontal pass zeroed x, so the inset is put back to show that the vertical pass resets
    // y alone.
    fillRect->SetOffsetMax({-8.0f, -6.0f});
    bar->SetValue(180.0f, 120.0f);
    Frame();
    EXPECT_EQ(fill->fillMethod(), Image::FillMethod::Vertical);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.5f) << "not clamped; the image caps what it shows";
    EXPECT_EQ(fillRect->offsetMax(), (Vector2{-8.0f, 0.0f}));
}

TEST_F(ProgressBarTest, StretchModePullsInTheFarEdgeAndDrawsPastItAboveTheMaximum) {
    bar->fillMode = ProgressBar::FillMode::Stretch;
    bar->fillingImageType = Image::Type::Sliced;
    struct Case {
        bool vertical;
        float value;
        Vector2 offsetMax;
    };
    // The far edge moves by the bar's size times (value / maximum - 1). 50 of 100 gives 200 x -0.5
    // = -100, 150 gives +100, and 25 on the vertical axis gives 40 x -0.75 = -30. The order of the
    // cases matters: x in the last one is the -200 left by the case before, and y stays at -6
    // until then.
    const Case cases[] = {
        {false, 50.0f, {-100.0f, -6.0f}},
        {false, 150.0f, {100.0f, -6.0f}},
        {false, 0.0f, {-200.0f, -6.0f}},
        {true, 25.0f, {-200.0f, -30.0f}},
    };
    for (const Case& c : cases) {
        bar->vertical = c.vertical;
        bar->SetValue(c.value, 100.0f);
        Frame();
        EXPECT_EQ(fill->type(), Image::Type::Sliced);
        EXPECT_EQ(fillRect->offsetMax(), c.offsetMax) << c.value << (c.vertical ? " vertical" : "");
    }
}

TEST_F(ProgressBarTest, TheLabelShowsValueAndMaximumThroughTheFormat) {
    bar->textValue = MakeRect("Label", barRect, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject()->AddComponent<engine::Text>();
    bar->textFormat = "{0:0}/{1:0}";
    bar->SetValue(29.6f, 120.0f);
    Frame();
    EXPECT_EQ(bar->textValue->text(), "30/120");
    // 7 matches no declared mode. The fill amount of 0.5 set by hand must survive the frame, which
    // shows that such a mode leaves the image alone while 29.6 rounded to 30 earlier and 3 here
    // both reach the label.
    bar->fillMode = static_cast<ProgressBar::FillMode>(7);
    bar->SetValue(3.0f, 0.0f);
    fill->SetFillAmount(0.5f);
    Frame();
    EXPECT_EQ(bar->textValue->text(), "3/0") << "an unknown mode still writes the label";
    EXPECT_EQ(fill->fillAmount(), 0.5f);
}

TEST_F(ProgressBarTest, AZeroMaximumShowsAnEmptyBar) {
    // A plain division of 5 by 0 would give infinity in floating point, so the zero maximum needs
    // its own result, 0.
    bar->SetValue(5.0f, 0.0f);
    Frame();
    EXPECT_EQ(fill->fillAmount(), 0.0f);
}

TEST(FormatComposite, StandardAndCustomSpecifiers) {
    const NumberCulture en;
    const NumberCulture pt{".", ","};
    struct Case {
        const char* format;
        std::vector<double> args;
        // A reference is enough here because both cultures are locals that outlive the table.
        const NumberCulture& culture;
        const char* text;
    };
    // 0.1f widened to double is slightly more than 0.1 but must still print as "0.1". A positive
    // width pads on the left and a negative one on the right, so 42 in a width of 5 gets three
    // leading spaces. A placeholder with no matching argument, such as {2} here, or with no
    // number, such as {x}, stays in the text as written.
    const Case cases[] = {
        {"{0}", {100}, en, "100"},
        {"{0}", {0.1f}, en, "0.1"},
        {"{0} of {1}", {2.5, 3}, pt, "2,5 of 3"},
        {"{0:N0}", {1234567}, en, "1,234,567"},
        {"{0:N0}", {1234567}, pt, "1.234.567"},
        {"{0:N2}", {1234.5}, en, "1,234.50"},
        {"{0:F1}", {2.25}, en, "2.3"},  // midpoints away from zero
        {"{0:F0}", {-2.5}, en, "-3"},
        {"{0:D3}", {7}, en, "007"},
        {"{0:P0}", {0.256}, en, "26 %"},
        {"{0:E2}", {1234.5}, en, "1.23E+003"},
        {"{0:0.0}", {3}, en, "3.0"},
        {"{0:#,0}", {12345}, en, "12,345"},
        {"{0:0.##}", {2.5}, en, "2.5"},
        {"{0:0%}", {0.25}, en, "25%"},
        {"{0:00}:{1:00}", {1, 5}, en, "01:05"},
        {"{0:'x'0}", {4}, en, "x4"},
        {"{{{0}}}", {7}, en, "{7}"},
        {"[{0,5}]", {42}, en, "[   42]"},
        {"[{0,-4}]", {42}, en, "[42  ]"},
        {"{2} {x}", {1}, en, "{2} {x}"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatComposite(c.format, c.args, c.culture), c.text) << c.format;
}

TEST(NumberCulture, FollowsTheLanguageOfTheLocale) {
    EXPECT_EQ(NumberCulture::ForLocaleName("pt_BR.UTF-8").groupSeparator, ".");
    EXPECT_EQ(NumberCulture::ForLocaleName("pt_BR.UTF-8").decimalSeparator, ",");
    // French groups digits with a no-break space, so a long number cannot wrap in the middle.
    EXPECT_EQ(NumberCulture::ForLocaleName("fr_FR").groupSeparator, "\u00A0");
    EXPECT_EQ(NumberCulture::ForLocaleName("en_US.UTF-8").groupSeparator, ",");
    EXPECT_EQ(NumberCulture::ForLocaleName("C").decimalSeparator, ".");
}

}  // namespace
