/*
 * Arranges children in equal cells and reports how much room that takes. The size queries turn the
 * child count into columns or rows, and SetLayout() works out the same kind of grid from the
 * actual rectangle, then places each child by its index. In flexible mode the preferred height is
 * derived from the current width, so the width has to be settled before the height is asked for.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    t.Base<LayoutGroup>()
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

namespace {
// Uses the remainder rather than (n + d - 1) / d, which would overflow when d is INT_MAX, a value
// fit() in SetLayout() can return. CeilDiv(7, 3) is 3.
int CeilDiv(int n, int d) { return d > 0 ? n / d + (n % d != 0 ? 1 : 0) : n; }
}  // namespace

// A flexible grid can shrink to a single column. The trailing "- spacing.x" is there because N
// columns have N - 1 gaps.
float GridLayoutGroup::minWidth() const {
    int n = static_cast<int>(rectChildren().size());
    int columns = 1;
    if (constraint == Constraint::FixedColumnCount) columns = std::max(1, constraintCount);
    else if (constraint == Constraint::FixedRowCount) columns = CeilDiv(n, std::max(1, constraintCount));
    return static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * static_cast<float>(columns) - spacing.x;
}

float GridLayoutGroup::preferredWidth() const {
    int n = static_cast<int>(rectChildren().size());
    int columns;
    if (constraint == Constraint::FixedColumnCount) columns = std::max(1, constraintCount);
    else if (constraint == Constraint::FixedRowCount) columns = CeilDiv(n, std::max(1, constraintCount));
    else columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    return static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * static_cast<float>(columns) - spacing.x;
}

// Rows cannot be squeezed, so the minimum equals the preferred height.
float GridLayoutGroup::minHeight() const { return preferredHeight(); }

float GridLayoutGroup::preferredHeight() const {
    int n = static_cast<int>(rectChildren().size());
    RectTransform* rt = rectTransform();
    float width = rt ? rt->rect().width : 0.0f;
    int rows;
    if (constraint == Constraint::FixedColumnCount) {
        rows = CeilDiv(n, std::max(1, constraintCount));
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
    } else {
        float step = cellSize.x + spacing.x;
        // A width of 250 with 100-wide cells and no padding or spacing fits 2 per row, so 5
        // children need 3 rows. A step of zero or less puts all children in one row.
        int perRow = step > 0.0f ? std::max(1, static_cast<int>(std::floor((width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) / step))) : n;
        rows = CeilDiv(n, std::max(1, perRow));
    }
    return static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y;
}

void GridLayoutGroup::SetLayout() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    std::vector<RectTransform*> children = rectChildren();
    int n = static_cast<int>(children.size());
    // The clamps below need an upper bound of at least 1, which an empty group would not give.
    if (n == 0) return;
    float width = rt->rect().width;
    float height = rt->rect().height;

    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = std::max(1, constraintCount);
        cellsY = CeilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = std::max(1, constraintCount);
        cellsX = CeilDiv(n, cellsY);
    } else {
        // Counts the cells that fit. Adding one gap to the room makes up for the last cell having
        // none: room 320, cell 100, gap 10 gives 330.001 / 110, so 3. The 0.001 keeps rounding
        // from losing a cell that fits exactly.
        auto fit = [](float room, float cell, float gap) {
            float step = cell + gap;
            if (!(step > 0.0f)) return INT_MAX;
            float count = std::floor((room + gap + 0.001f) / step);
            if (!(count >= 1.0f)) return 1;
            // INT_MAX rounds up to 2147483648 as a float, so anything reaching it must not be cast
            // to int.
            return count >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(count);
        };
        cellsX = fit(width - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
        cellsY = fit(height - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
    }

    // Relies on the order of the Corner enum: odd values are the right corners, and values from 2
    // up are the lower ones.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // The cells used, not the cells that would fit, decide the extent to align: 2 children in
        // a 5-wide row count as 2 columns.
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, CeilDiv(n, perMainAxis));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, CeilDiv(n, perMainAxis));
    }
    float requiredX = static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x;
    float requiredY = static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y;
    float startX = GetStartOffset(0, requiredX);
    float startY = GetStartOffset(1, requiredY);

    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == Axis::Horizontal) {
            px = i % perMainAxis;
            py = i / perMainAxis;
        } else {
            px = i / perMainAxis;
            py = i % perMainAxis;
        }
        // Starting from the right or the bottom mirrors the index: with 3 columns, px 0 becomes 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        RectTransform& c = *children[static_cast<size_t>(i)];
        SetChildAlongAxis(c, 0, startX + (cellSize.x + spacing.x) * static_cast<float>(px), cellSize.x);
        SetChildAlongAxis(c, 1, startY + (cellSize.y + spacing.y) * static_cast<float>(py), cellSize.y);
    }
}

}  // namespace engine
