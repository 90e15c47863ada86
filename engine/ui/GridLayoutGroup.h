#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine {

// Lays children out in cells of one size, filling rows (or columns) from a chosen corner; as many per row as
// fit, or a fixed number of columns or rows.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    static void Reflect(TypeBuilder<GridLayoutGroup>& t);

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;

    float minWidth() const override;
    float preferredWidth() const override;
    float minHeight() const override;
    float preferredHeight() const override;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::GridLayoutGroup::Corner, "UpperLeft", "UpperRight", "LowerLeft", "LowerRight");
BRAMBLIX_ENUM_NAMES(engine::GridLayoutGroup::Axis, "Horizontal", "Vertical");
BRAMBLIX_ENUM_NAMES(engine::GridLayoutGroup::Constraint, "Flexible", "FixedColumnCount", "FixedRowCount");
