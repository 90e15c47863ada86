/*
 * Builds image meshes directly and checks vertex positions, covered area and texture coordinates
 * for the sliced, filled and simple image types. One image, centred on a canvas, is reconfigured
 * for each table row and its mesh regenerated into a fresh buffer, so nothing is rendered. Because
 * the image outlives a row, settings that a row may change have to be set again before the next
 * one. Positions are in the rectangle's own space with the pivot at its centre, so 200 by 100 runs
 * from -100 to 100 and from -50 to 50.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Starts inverted, minimum above maximum, so the first vertex replaces every limit. An empty mesh
// leaves it inverted, which is why emptiness is tested separately.
struct Bounds {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float u0 = 1e9f, u1 = -1e9f;
};
Bounds BoundsOf(const UiMesh& m) {
    Bounds b;
    for (const UiVertex& v : m.vertices) {
        b.x0 = std::min(b.x0, v.position.x);
        b.x1 = std::max(b.x1, v.position.x);
        b.y0 = std::min(b.y0, v.position.y);
        b.y1 = std::max(b.y1, v.position.y);
        b.u0 = std::min(b.u0, v.uv.x);
        b.u1 = std::max(b.u1, v.uv.x);
    }
    return b;
}

class ImageGeometryTest : public UiTest {
public:
    // Public because the case tables hold lambdas taking an ImageGeometryTest&. TEST_F bodies
    // belong to a derived class, and C++ does not let those reach protected members through a
    // reference to the base.
    Image* image = nullptr;
    RectTransform* rect = nullptr;
    std::shared_ptr<Sprite> bordered;

    void SetUp() override {
        // The base set-up runs first, before any canvas or object is made.
        UiTest::SetUp();
        Canvas* canvas = MakeCanvas("Canvas");
        rect = MakeRect("Image", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
        // The bordered sprite is created below but not assigned; each test picks its own sprite.
        image = rect->gameObject()->AddComponent<Image>();
        // 64x32 sprite pixels, 8-pixel side borders and 4-pixel top and bottom ones, 100 pixels per unit.
        bordered = Sprite::Create(Texture::Create(64, 32), Rect{0, 0, 64, 32}, {0.5f, 0.5f}, 100.0f, {8, 4, 8, 4});
    }

protected:
    UiMesh Mesh() {
        UiMesh m;
        image->PopulateMesh(m);
        return m;
    }
};

TEST_F(ImageGeometryTest, SlicedKeepsBorderSizesInCanvasUnits) {
    struct Case {
        const char* what;
        std::function<void(ImageGeometryTest&)> setup;
        // Comparing distinct coordinates checks where the slices are cut without depending on
        // vertex order or on how often a corner is repeated.
        std::vector<float> xs, ys;  // distinct vertex coordinates, sorted
        float area;
    };
    // The hollow case has the same coordinates as the first and differs only in area: the centre
    // is 200 - 16 = 184 by 100 - 8 = 92, leaving 20000 - 16928 = 3072. In the 10-wide case the
    // side borders want 8 + 8 = 16, so both shrink by 10/16 to 5 and meet at x = 0, giving three x
    // values instead of four; the vertical borders fit and keep their 4.
    const Case cases[] = {
        {"borders at one canvas unit per sprite pixel", [](ImageGeometryTest&) {},
         {-100, -92, 92, 100}, {-50, -46, 46, 50}, 200 * 100},
        {"hollow centre", [](ImageGeometryTest& t) { t.image->SetFillCenter(false); },
         {-100, -92, 92, 100}, {-50, -46, 46, 50}, 200 * 100 - 184 * 92},
        {"sprite of 200 pixels per unit halves the borders",
         [](ImageGeometryTest& t) {
             t.image->SetSprite(Sprite::Create(Texture::Create(64, 32), Rect{0, 0, 64, 32}, {0.5f, 0.5f}, 200.0f, {8, 4, 8, 4}));
         },
         {-100, -96, 96, 100}, {-50, -48, 48, 50}, 200 * 100},
        {"multiplier 2 halves them too", [](ImageGeometryTest& t) { t.image->SetPixelsPerUnitMultiplier(2.0f); },
         {-100, -96, 96, 100}, {-50, -48, 48, 50}, 200 * 100},
        {"rectangle narrower than both borders shrinks them together",
         [](ImageGeometryTest& t) { t.rect->SetSizeDelta({10, 100}); }, {-5, 0, 5}, {-50, -46, 46, 50}, 10 * 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back everything a row's setup may change, or a hollow centre or a multiplier would
        // leak into later rows.
        image->SetSprite(bordered);
        image->SetType(Image::Type::Sliced);
        image->SetFillCenter(true);
        image->SetPixelsPerUnitMultiplier(1.0f);
        rect->SetSizeDelta({200, 100});
        c.setup(*this);
        UiMesh m = Mesh();
        std::vector<float> xs, ys;
        for (const UiVertex& v : m.vertices) {
            xs.push_back(v.position.x);
            ys.push_back(v.position.y);
        }
        // Sorting first is required, since std::unique merges only neighbours. The tolerance joins
        // coordinates that differ by rounding alone.
        auto distinct = [](std::vector<float> v) {
            std::sort(v.begin(), v.end());
            v.erase(std::unique(v.begin(), v.end(), [](float a, float b) { return std::fabs(a - b) < 1e-3f; }), v.end());
            return v;
        };
        xs = distinct(xs);
        ys = distinct(ys);
        // Fatal checks, because the loops below index the expected lists by the actual sizes.
        ASSERT_EQ(xs.size(), c.xs.size());
        ASSERT_EQ(ys.size(), c.ys.size());
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-3f);
        for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], c.ys[i], 1e-3f);
        EXPECT_NEAR(m.Area(), c.area, 1e-2f);
    }
}

TEST_F(ImageGeometryTest, FilledShowsTheFractionFromItsOrigin) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        bool withSprite;
        float area;  // of the 200x100 rectangle
        float x0, x1, y0, y1;
    };
    // Origin 0 is the left or bottom edge and 1 the opposite one. Horizontal 0.25 from origin 1
    // keeps the last 50 of 200 units, x 50 to 100, with area 50 * 100 = 5000. A quarter of
    // Radial360 from the bottom is exactly the lower left quadrant, also 5000.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, true, 5000, -100, -50, -50, 50},
        {Image::FillMethod::Horizontal, 1, 0.25f, true, 5000, 50, 100, -50, 50},
        {Image::FillMethod::Vertical, 0, 0.5f, true, 10000, -100, 100, -50, 0},
        {Image::FillMethod::Vertical, 1, 0.5f, true, 10000, -100, 100, 0, 50},
        {Image::FillMethod::Radial360, 0, 0.25f, true, 5000, -100, 0, -50, 0},  // from the bottom, clockwise
        {Image::FillMethod::Radial360, 0, 1.0f, true, 20000, -100, 100, -50, 50},
        {Image::FillMethod::Radial90, 0, 1.0f, true, 20000, -100, 100, -50, 50},
        {Image::FillMethod::Horizontal, 0, 0.5f, false, 10000, -100, 0, -50, 50},  // plain colour fills too
        {Image::FillMethod::Horizontal, 0, 1.7f, true, 20000, -100, 100, -50, 50},  // amounts past 1 show it all
    };
    for (const Case& c : cases) {
        // Rows carry no label, so their values identify a failure.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
        image->SetSprite(c.withSprite ? bordered : nullptr);
        image->SetType(Image::Type::Filled);
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        UiMesh m = Mesh();
        EXPECT_NEAR(m.Area(), c.area, 1.0f);
        Bounds b = BoundsOf(m);
        EXPECT_NEAR(b.x0, c.x0, 1e-2f);
        EXPECT_NEAR(b.x1, c.x1, 1e-2f);
        EXPECT_NEAR(b.y0, c.y0, 1e-2f);
        EXPECT_NEAR(b.y1, c.y1, 1e-2f);
    }
    // The texture follows the cut: a quarter from the left shows the left quarter of the sprite.
    image->SetSprite(bordered);
    // The type is still Filled from the loop; only the sprite, method, origin and amount need
    // setting.
    image->SetFillMethod(Image::FillMethod::Horizontal);
    image->SetFillOrigin(0);
    image->SetFillAmount(0.25f);
    Bounds b = BoundsOf(Mesh());
    EXPECT_NEAR(b.u0, 0.0f, 1e-4f);
    EXPECT_NEAR(b.u1, 0.25f, 1e-4f);
    // Nothing to show must give no vertices at all, not quads of zero area.
    image->SetFillAmount(0.0f);
    EXPECT_TRUE(Mesh().empty());
}

TEST_F(ImageGeometryTest, SimpleKeepsAspectAndEmptyRectanglesDrawNothing) {
    image->SetSprite(bordered);
    image->SetType(Image::Type::Simple);
    rect->SetSizeDelta({100, 100});
    image->SetPreserveAspect(true);
    // The 64x32 sprite fits the width of 100, so its height becomes 50, from -25 to 25.
    Bounds b = BoundsOf(Mesh());
    EXPECT_NEAR(b.y0, -25.0f, 1e-3f) << "a 2:1 sprite in a square keeps its shape, centred by the pivot";
    EXPECT_NEAR(b.y1, 25.0f, 1e-3f);
    EXPECT_NEAR(b.x1 - b.x0, 100.0f, 1e-3f);

    // Covers a rectangle with no size and one where only the width is negative; a positive height
    // does not make it drawable.
    for (Vector2 size : {Vector2{0, 0}, Vector2{-50, 20}}) {
        rect->SetSizeDelta(size);
        EXPECT_TRUE(Mesh().empty()) << size;
    }
    image->SetSprite(Sprite::Create(Texture::Create(0, 0)));  // what an unreadable file loads as
    // The rectangle gets a usable size again, so the empty mesh can only come from the 0 by 0
    // sprite.
    rect->SetSizeDelta({100, 100});
    EXPECT_TRUE(Mesh().empty());
}

}  // namespace
