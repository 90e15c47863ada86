/*
 * Checks the arithmetic that turns anchors, pivot, offsets, canvas scale and layout groups into
 * rectangles and positions. Simple hierarchies are read back straight after they are set, while
 * canvas scaling and layout groups need an explicit layout update before their results are read.
 * Corner arrays are indexed from the bottom left: 0 is bottom left, 1 top left and 2 top right.
 * Expected values are worked out by hand from the sizes in each scene and compared with a small
 * tolerance.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class RectTransformTest : public UiTest {};

TEST_F(RectTransformTest, RectanglesFollowAnchorsPivotAndOffsets) {
    struct Case {
        const char* what;
        Vector2 parentSize;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect rect;            // in its own space
        Vector2 localCentre;  // rectangle centre in the parent's space (parent pivot at the centre)
    };
    // The size is the anchor span plus sizeDelta, and the rectangle's origin is minus pivot times
    // size. With margins: 400 - 20 = 380 wide, starting at -190. With inverted anchors the span is
    // -400, so x is -0.5 * -400 = 200. For the top-right case the anchor is at (200, 100), the
    // pivot at (190, 90), and the centre half a size further in at (150, 70).
    const Case cases[] = {
        {"fixed size, centred", {400, 200}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50},
         {-50, -25, 100, 50}, {0, 0}},
        {"fixed size, pivot bottom-left", {400, 200}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {100, 50},
         {0, 0, 100, 50}, {60, 45}},
        {"anchored to top-right corner", {400, 200}, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 40},
         {-80, -40, 80, 40}, {150, 70}},
        {"stretched with margins", {400, 200}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40},
         {-190, -80, 380, 160}, {0, 0}},
        {"stretched across the bottom half", {400, 200}, {0, 0}, {1, 0.5f}, {0.5f, 0}, {0, 0}, {0, 0},
         {-200, 0, 400, 100}, {0, -50}},
        {"zero size", {400, 200}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {5, 5}, {0, 0}, {0, 0, 0, 0}, {5, 5}},
        {"inverted anchors give a negative size", {400, 200}, {1, 1}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0},
         {200, 100, -400, -200}, {0, 0}},
        {"empty parent", {0, 0}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {30, 30}, {-15, -15, 30, 30}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* parentGo = GameObject::Create("Parent");
        auto* parent = parentGo->AddComponent<RectTransform>();
        parent->SetSizeDelta(c.parentSize);
        // The pivot goes last in this call, although it comes before position and size in the
        // table.
        RectTransform* rt = MakeRect("Child", parent, c.anchorMin, c.anchorMax, c.anchoredPosition, c.sizeDelta, c.pivot);
        Rect r = rt->rect();
        EXPECT_NEAR(r.x, c.rect.x, 1e-3f);
        EXPECT_NEAR(r.y, c.rect.y, 1e-3f);
        EXPECT_NEAR(r.width, c.rect.width, 1e-3f);
        EXPECT_NEAR(r.height, c.rect.height, 1e-3f);
        // The parent has no parent of its own and stays at the origin, so the world point returned
        // here equals the point in the parent's space.
        Vector3 centre = rt->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
        EXPECT_NEAR(centre.x, c.localCentre.x, 1e-3f);
        EXPECT_NEAR(centre.y, c.localCentre.y, 1e-3f);
        DestroyImmediate(parentGo);
    }
}

TEST_F(RectTransformTest, OffsetsEditTheEdgesAndChildrenFollowTheirParent) {
    GameObject* parentGo = GameObject::Create("Parent");
    auto* parent = parentGo->AddComponent<RectTransform>();
    parent->SetSizeDelta({400, 200});
    RectTransform* panel = MakeRect("Panel", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Each offset moves one corner and leaves the other in place: width 400 - 10 - 30 = 360 and
    // height 200 - 20 - 40 = 140.
    panel->SetOffsetMin({10, 20});
    panel->SetOffsetMax({-30, -40});
    EXPECT_NEAR(panel->rect().width, 360.0f, 1e-3f);
    EXPECT_NEAR(panel->rect().height, 140.0f, 1e-3f);
    EXPECT_NEAR(panel->offsetMin().x, 10.0f, 1e-3f);
    EXPECT_NEAR(panel->offsetMax().y, -40.0f, 1e-3f);
    auto corners = panel->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, -190.0f, 1e-3f) << "left edge 10 in from the parent's";
    EXPECT_NEAR(corners[2].y, 60.0f, 1e-3f) << "top edge 40 below the parent's";

    // A child pinned to the panel's right edge moves when the parent grows and the UI pass runs.
    RectTransform* pin = MakeRect("Pin", panel, {1, 0.5f}, {1, 0.5f}, {0, 0}, {10, 10});
    parent->SetSizeDelta({600, 200});
    // Read right after the resize with no frame in between, so the new parent size must already
    // count.
    EXPECT_NEAR(pin->position().x, 270.0f, 1e-3f) << "600/2 - 30";

    // Moving an element through its transform is kept as its anchored position.
    Canvas* canvas = MakeCanvas("Canvas");
    pin->transform()->SetParent(canvas->transform(), true);
    // The anchors stay at the right edge after the change of parent. The frame that follows must
    // not move the element back to its old anchored position.
    pin->SetPosition({100, 100, 0});
    Frame();
    EXPECT_NEAR(pin->position().x, 100.0f, 1e-3f);
    EXPECT_NEAR(pin->anchoredPosition().x, 100.0f - 800.0f, 1e-3f) << "relative to the canvas's right edge";
}

TEST_F(RectTransformTest, CanvasCoversTheScreenAtItsScaleFactor) {
    struct Case {
        CanvasScaler::ScaleMode mode;
        Vector2 reference;
        float match;
        int screenW, screenH;
        float scale;
    };
    // Matching width gives 800 / 800 = 1 and matching height 600 / 300 = 2. Halfway between is the
    // geometric mean, sqrt(1 * 2) = 1.414, not 1.5. A zero reference cannot be divided by and
    // falls back to 1.
    const Case cases[] = {
        {CanvasScaler::ScaleMode::ConstantPixelSize, {0, 0}, 0, 800, 600, 1.0f},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, {400, 300}, 0, 800, 600, 2.0f},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, {800, 300}, 0, 800, 600, 1.0f},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, {800, 300}, 1, 800, 600, 2.0f},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, {800, 300}, 0.5f, 800, 600, 1.41421356f},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, {0, 0}, 0.5f, 800, 600, 1.0f},
    };
    for (const Case& c : cases) {
        Screen::SetSizeForTests(c.screenW, c.screenH);
        Canvas* canvas = MakeCanvas("Canvas");
        auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = c.mode;
        scaler->referenceResolution = c.reference;
        scaler->matchWidthOrHeight = c.match;
        RectTransform* full = MakeRect("Full", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // The scaler's settings are plain fields, so they take effect only when the layout pass
        // reads them.
        UiSystem::Get().UpdateLayout();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        auto corners = full->GetWorldCorners();
        EXPECT_NEAR(corners[0].x, 0.0f, 1e-2f);
        EXPECT_NEAR(corners[0].y, 0.0f, 1e-2f);
        // At scale 2 the rectangle is 400x300 in canvas units, yet its world corners still span
        // 800x600.
        EXPECT_NEAR(corners[2].x, static_cast<float>(c.screenW), 1e-2f) << "world space is screen pixels";
        EXPECT_NEAR(corners[2].y, static_cast<float>(c.screenH), 1e-2f);
        DestroyImmediate(canvas->gameObject());
    }
}

TEST_F(RectTransformTest, LayoutGroupsPlaceChildren) {
    Canvas* canvas = MakeCanvas("Canvas");
    // A row 300 wide: three fixed children of 50 with spacing 10 and padding 5, centred.
    RectTransform* row = MakeRect("Row", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}, {0, 0});
    auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // The group only positions the children here; they keep their own 50x40 size and are not
    // spread over the spare room.
    h->childControlWidth = h->childControlHeight = false;
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    h->spacing = 10;
    h->padding = {5, 5, 5, 5};
    h->childAlignment = TextAnchor::MiddleCenter;
    std::vector<RectTransform*> items;
    for (int i = 0; i < 3; ++i) items.push_back(MakeRect("Item" + std::to_string(i), row, {0, 0}, {0, 0}, {0, 0}, {50, 40}));
    UiSystem::Get().UpdateLayout();
    // Content 170 wide in 300: starts at 5 + (300 - 180) / 2 = 65 from the row's left.
    for (int i = 0; i < 3; ++i) {
        Vector3 left = row->InverseTransformPoint(items[static_cast<size_t>(i)]->GetWorldCorners()[0]);
        // Neighbours are 50 + 10 = 60 apart. Vertically, 5 + (100 - 10 - 40) / 2 = 30.
        EXPECT_NEAR(left.x, 65.0f + 60.0f * static_cast<float>(i), 1e-3f) << i;
        EXPECT_NEAR(left.y, 30.0f, 1e-3f) << "centred vertically";
    }

    // Controlled widths share the room: flexible children expand equally.
    h->childControlWidth = true;
    h->childForceExpandWidth = true;
    UiSystem::Get().UpdateLayout();
    // 300 less 10 of padding and two gaps of 10 leaves 270, or 90 for each child.
    EXPECT_NEAR(items[0]->rect().width, (300.0f - 10.0f - 20.0f) / 3.0f, 1e-3f);

    // A grid 250 wide of 100x50 cells fits two per row, filled from the top-left.
    RectTransform* grid = MakeRect("Grid", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {250, 200}, {0, 0});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    // Two cells need 100 + 10 + 100 = 210 of the 250; a third would need 320. The cells' own 1x1
    // size is replaced by the cell size.
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("Cell" + std::to_string(i), grid, {0, 0}, {0, 0}, {0, 0}, {1, 1}));
    cells[3]->gameObject()->SetActive(false);  // inactive children take no cell
    UiSystem::Get().UpdateLayout();
    auto topLeft = [&](RectTransform* c) { return grid->InverseTransformPoint(c->GetWorldCorners()[1]); };
    EXPECT_NEAR(cells[0]->rect().width, 100.0f, 1e-3f);
    EXPECT_NEAR(topLeft(cells[1]).x, 110.0f, 1e-3f);
    EXPECT_NEAR(topLeft(cells[1]).y, 200.0f, 1e-3f);
    EXPECT_NEAR(topLeft(cells[2]).x, 0.0f, 1e-3f);
    // One row down from the top at 200: 50 of cell and 5 of spacing give 145.
    EXPECT_NEAR(topLeft(cells[2]).y, 145.0f, 1e-3f);
    EXPECT_NEAR(topLeft(cells[4]).x, 110.0f, 1e-3f) << "the inactive fourth child left its cell to the fifth";

    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 1;
    g->startCorner = GridLayoutGroup::Corner::LowerLeft;
    UiSystem::Get().UpdateLayout();
    // Four active cells in one column need 4 * 50 + 3 * 5 = 215, more than the grid's 200. The
    // column stays aligned to the top, so the lowest cell has its top at 35 and reaches 15 below
    // the grid.
    EXPECT_NEAR(topLeft(cells[0]).y, 200.0f - 3 * 55.0f, 1e-3f) << "first cell in the lowest of four rows";
    EXPECT_NEAR(topLeft(cells[4]).y, 200.0f, 1e-3f) << "last cell in the top row";
}

}  // namespace
