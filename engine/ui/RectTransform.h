#pragma once
#include <array>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Reflect.h"

namespace engine {

// The placement of a UI element inside its parent's rectangle: two anchors (fractions of the parent's
// rectangle), a pivot (fraction of its own), the pivot's offset from the anchors' reference point, and the
// size beyond the anchors' span. Everything else (the rectangle, offsetMin/Max, corners) is derived.
//
// The transform's local position follows these values: setters update it at once, and the UI pass each frame
// catches fields written directly (scene files, animation curves) and parents that changed size. Moving a
// laid-out element through the Transform (SetPosition, SetLocalPosition) is taken back into anchoredPosition
// by that pass.
class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    static void Reflect(TypeBuilder<RectTransform>& t);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 pivot() const { return pivot_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetPivot(Vector2 v);

    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The rectangle in local space: its origin is at minus pivot times size.
    Rect rect() const;
    Vector2 size() const;
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors both ends of one axis to a parent edge and places the element inset from it.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Corners in world space (for screen canvases, screen pixels): bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    std::array<Vector3, 4> GetLocalCorners() const;
    // The point in this rectangle's local space under a world (screen-canvas: pixel) position.
    Vector2 WorldToLocal(Vector2 world) const;
    bool ContainsWorldPoint(Vector2 world) const;

    // The parent's rectangle in the parent's local space; an empty rectangle at the origin for a root or a
    // parent without a rectangle.
    Rect parentRect() const;

    // Brings the local position in line with the fields (and picks up Transform moves). Tree: children too.
    void Sync();
    void SyncTree();

    // Fields only, for layout drivers that sync the whole tree afterwards.
    void SetFieldsForLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 anchoredPosition, Vector2 sizeDelta);

private:
    Vector2 AnchorReference(const Rect& parent) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 pivot_{0.5f, 0.5f};

    // What the last sync wrote, to tell which side changed since.
    bool synced_ = false;
    Vector2 syncedAnchored_{};
    Vector3 syncedLocal_{};
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::RectTransform::Axis, "Horizontal", "Vertical");
