/*
 * Checks text from layout to pixels. The first tests build layouts directly and look at lines,
 * segments and the glyph texture, including the fallback for a font that cannot be loaded. The
 * pixel tests open a small headless display, draw whole frames and count coloured pixels, and also
 * feed the UI extreme sizes and empty content. The last test measures the mesh of a label placed
 * in the world. A count of glyph drawings, read from the layout, shows when cached glyphs are
 * reused.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// The highest row (from the bottom) holding ink in a glyph texture; -1 for none.
int TopInkRow(const Texture& t) {
    // Rows are scanned from the top down, so the first hit is the answer. Only alpha above 0.5
    // counts as ink, which leaves out faint edge pixels.
    for (int y = t.height() - 1; y >= 0; --y) {
        for (int x = 0; x < t.width(); ++x) {
            if (t.GetPixel(x, y).a > 0.5f) return y;
        }
    }
    return -1;
}

// With the default wrap of 0, the tests expect lines to break only at a newline in the text.
TextSettings Settings(const std::string& text, int wrap = 0) {
    TextSettings s;
    s.text = text;
    s.font = Font::Default();
    s.fontSize = 24;
    s.wrapWidth = wrap;
    return s;
}

class TextTest : public UiTest {};

TEST_F(TextTest, Utf8AccentsAreDrawnAndLinesWrapAtSpaces) {
    TextLayout o, oAcute;
    o.Build(Settings("o"));
    oAcute.Build(Settings("ó"));
    ASSERT_TRUE(o.texture() && oAcute.texture());
    // The margin of two rows keeps a small difference in the round part of the letter from passing
    // as an accent.
    EXPECT_GT(TopInkRow(*oAcute.texture()), TopInkRow(*o.texture()) + 2) << "the accent stands above the letter";

    TextLayout one;
    one.Build(Settings("Aéreo! Aéreo!"));
    TextLayout wrapped;
    // The limit is exactly the measured width of two words, so a line that just fits must not be
    // broken and only the third word moves down.
    wrapped.Build(Settings("Aéreo! Aéreo! Aéreo!", one.width()));
    ASSERT_EQ(wrapped.lines().size(), 2u);
    EXPECT_EQ(wrapped.lines()[0].width, one.width()) << "the break's space does not count";
    EXPECT_EQ(wrapped.lines()[1].segments[0].text, "Aéreo!");

    TextLayout broken;
    broken.Build(Settings("Só no\nGrau!\n"));
    EXPECT_EQ(broken.lines().size(), 3u) << "explicit breaks, the last line empty";

    // A larger run makes its line taller; its glyphs come from the larger face.
    TextLayout sized;
    sized.Build(Settings("30<size=48>km/h"));
    ASSERT_EQ(sized.lines().size(), 1u);
    ASSERT_EQ(sized.lines()[0].segments.size(), 2u);
    EXPECT_EQ(sized.lines()[0].segments[1].pixelSize, 48);
    EXPECT_GT(sized.lines()[0].height, o.lines()[0].height);
}

TEST_F(TextTest, MissingFontFallsBackToTheDefaultWithOneMessage) {
    // The capture has to start before the first load, because that is when the warning is logged.
    LogCapture log;
    auto font = AssetDatabase::Load<Font>("fonts/NoSuchFont.ttf");
    ASSERT_TRUE(font);
    // The second load of the same path must stay silent, which keeps the count below at 1.
    AssetDatabase::Load<Font>("fonts/NoSuchFont.ttf");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("Font \"fonts/NoSuchFont.ttf\" cannot be used"));
    TextSettings s = Settings("Velozzz!");
    s.font = font;
    TextLayout l;
    l.Build(s);
    EXPECT_GT(l.width(), 0) << "the text still lays out, in the default face";
}

// A tiny headless screen: the label draws its glyphs in its colour, only once per change of its text.
class TextPixelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        ASSERT_TRUE(Display::Init(160, 48, true, "TextPixelTest", &error)) << error;
        // Undoes the fixed 800x600 of the base set-up, so the 160x48 of the display counts. The
        // base also turned screen drawing off, and without it there would be no pixels to count.
        Screen::SetSizeForTests(0, 0);
        RenderSystem::Get().SetDrawScreen(true);
    }
    void TearDown() override {
        // The base teardown runs while the display is still open, in the reverse order of the
        // set-up.
        UiTest::TearDown();
        Display::Shutdown();
    }
    // Pixels of the frame that are mostly the given colour.
    static int Count(Color want) {
        const PixelBuffer& s = RenderSystem::Get().screen();
        int n = 0;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                Color c = s.GetPixel(x, y);
                // Each channel may differ by less than 0.25, so against black a glyph pixel
                // blended to 0.8 red counts and one at 0.7 does not. Alpha is not compared.
                if (std::fabs(c.r - want.r) < 0.25f && std::fabs(c.g - want.g) < 0.25f && std::fabs(c.b - want.b) < 0.25f) ++n;
            }
        }
        return n;
    }
};

TEST_F(TextPixelTest, LabelDrawsInItsColourAndRedrawsOnlyOnChange) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rt = MakeRect("Label", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetText("Só no Grau!");
    text->SetFontSize(20);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Color::red());
    Frame();
    Frame();
    int red = Count(Color::red());
    EXPECT_GT(red, 60) << "the glyphs show";
    EXPECT_LT(red, 160 * 48 / 2) << "and only the glyphs";
    const PixelBuffer& screen = RenderSystem::Get().screen();
    EXPECT_EQ(screen.GetPixel(1, 1), Color::black()) << "nothing drawn in the corner";
    // Two frames have run by now, so a count of 1 shows that the second one reused the glyphs of
    // the first.
    EXPECT_EQ(text->layout().rasterCount(), 1);

    text->SetColor(Color::blue());
    Frame();
    EXPECT_EQ(Count(Color::red()), 0);
    // Edge pixels may fall on the other side of the colour tolerance, hence the allowed tenth.
    EXPECT_NEAR(Count(Color::blue()), red, red / 10) << "same glyphs, new colour";
    EXPECT_EQ(text->layout().rasterCount(), 1) << "a colour change does not redraw the glyphs";

    text->SetText("Só no Grau!!");
    Frame();
    EXPECT_EQ(text->layout().rasterCount(), 2);
}

TEST_F(TextPixelTest, BadLayoutInputDrawsWithoutCrashing) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto add = [&](const char* name, Vector2 aMin, Vector2 aMax, Vector2 size) {
        return MakeRect(name, canvas, aMin, aMax, {0, 0}, size)->gameObject();
    };
    add("EmptyText", {0, 0}, {1, 1}, {0, 0})->AddComponent<Text>();
    // Both x anchors are equal and the width is 0, so there is no room for even one letter on a
    // line.
    auto* zeroWide = add("ZeroWidth", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40})->AddComponent<Text>();
    zeroWide->SetText("Nas Chamas! TNT!");
    auto* tiny = add("TinyFont", {0, 0}, {1, 1}, {0, 0})->AddComponent<Text>();
    tiny->SetText("x");
    tiny->SetFontSize(0);
    auto* huge = add("HugeText", {0, 0}, {1, 1}, {0, 0})->AddComponent<Text>();
    huge->SetText(std::string(5000, 'W') + "<size=900>" + std::string(3, 'M'));
    huge->SetHorizontalOverflow(Text::HorizontalWrapMode::Overflow);
    // The anchors are swapped, which makes the rectangle's size negative: -160 by -48 on this
    // screen.
    add("Inverted", {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>()->SetType(Image::Type::Sliced);
    auto* tiled = add("Tiled", {0, 0}, {1, 1}, {0, 0})->AddComponent<Image>();
    tiled->SetType(Image::Type::Tiled);
    tiled->SetSprite(Sprite::Create(Texture::Create(1, 1), Rect{0, 0, 1, 1}, {0.5f, 0.5f}, 100000.0f));
    add("ZeroSizeSlider", {0, 0}, {0, 0}, {0, 0})->AddComponent<Slider>()->SetValue(0.5f);
    auto* world = GameObject::Create("WorldLabel")->AddComponent<WorldText>();
    world->text = "";
    // Made in code without rectangles: the canvas and the image give their objects one.
    GameObject* bare = GameObject::Create("BareCanvas");
    bare->AddComponent<Canvas>();
    GameObject* bareImage = GameObject::Create("BareImage", bare->transform());
    bareImage->AddComponent<Image>();
    // Layout and drawing happen in the frames, so getting through them is the actual test of the
    // objects above.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(dynamic_cast<RectTransform*>(bare->transform()));
    ASSERT_TRUE(dynamic_cast<RectTransform*>(bareImage->transform()));
    // The tiled image on the first canvas covers this point as well, so the hit also shows that
    // the bare canvas lies on top.
    EXPECT_EQ(EventSystem::current()->Raycast({80, 24}).gameObject.get(), bareImage) << "at the centre, on the later canvas";
}

TEST_F(TextTest, WorldTextScalesWithCharacterSizeAndSitsOnItsAnchor) {
    auto* label = GameObject::Create("Label")->AddComponent<WorldText>();
    label->text = "De Costas!";
    label->fontSize = 10;
    label->anchor = TextAnchor::LowerLeft;
    UiMesh mesh;
    ASSERT_TRUE(label->BuildMesh(100.0f, mesh));
    // The bounds start inverted, so the first vertex replaces them. A mesh without vertices would
    // leave y1 - y0 hugely negative and fail the height check.
    float x0 = 1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const UiVertex& v : mesh.vertices) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    // With the lower left anchor the mesh begins at the origin and grows up and to the right.
    EXPECT_NEAR(x0, 0.0f, 1e-4f);
    EXPECT_NEAR(y0, 0.0f, 1e-4f);
    float height = y1 - y0;
    EXPECT_GT(height, 1.0f) << "a line of size 10 is a little over one unit tall";
    EXPECT_LT(height, 1.5f);

    label->characterSize = 2.0f;
    label->anchor = TextAnchor::MiddleCenter;
    label->BuildMesh(100.0f, mesh);
    float cy0 = 1e9f, cy1 = -1e9f;
    for (const UiVertex& v : mesh.vertices) {
        cy0 = std::min(cy0, v.position.y);
        cy1 = std::max(cy1, v.position.y);
    }
    // Doubling the character size doubles the height; the 5 percent leaves room for glyphs
    // rasterised at another size.
    EXPECT_NEAR(cy1 - cy0, 2.0f * height, 0.05f * height);
    // Bottom and top cancel out when the text is centred, as -1.2 and 1.2 would.
    EXPECT_NEAR(cy0 + cy1, 0.0f, 1e-3f) << "centred on the object";

    // Only the difference matters from here: a change from 100 to 102 must keep the glyphs, and
    // one to 200 must draw them again once.
    int drawn = label->layout().rasterCount();
    label->BuildMesh(102.0f, mesh);  // a camera zooming a little
    EXPECT_EQ(label->layout().rasterCount(), drawn);
    label->BuildMesh(200.0f, mesh);
    EXPECT_EQ(label->layout().rasterCount(), drawn + 1);
}

}  // namespace
