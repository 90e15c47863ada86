/*
 * Derives a UI element's rectangle from its anchors, pivot and size delta, and keeps the
 * Transform's local position in step with them. Rectangles are computed on demand by climbing the
 * parents, so they hold no stale state. Most setters end in SyncTree because a changed rectangle
 * shifts the children's reference points. SetFieldsForLayout does not sync, so its caller has to
 * do that afterwards.
 */
#include "engine/ui/RectTransform.h"

#include "engine/object/GameObject.h"

namespace engine {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("pivot", &RectTransform::pivot_);
}

Rect RectTransform::parentRect() const {
    if (auto* p = dynamic_cast<RectTransform*>(parent())) return p->rect();
    return {};
}

Vector2 RectTransform::size() const {
    Rect p = parentRect();
    // Anchors 0 and 1 in a parent 200 wide with a sizeDelta of -20 give a width of 180; equal
    // anchors leave just sizeDelta.
    return {(anchorMax_.x - anchorMin_.x) * p.width + sizeDelta_.x, (anchorMax_.y - anchorMin_.y) * p.height + sizeDelta_.y};
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference(const Rect& p) const {
    // The pivot picks the point between the anchors: anchors 0.2 and 0.6 with pivot 0.5 give 0.4,
    // which in a parent from -50 with width 100 lies at -10.
    float fx = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    float fy = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    return {p.x + fx * p.width, p.y + fy * p.height};
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1.0f - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    // Size and position change together so that the upper-right corner stays put. With pivot 0.5,
    // size 100 and position 0, raising the offset from -50 to -30 gives size 80 and position 10,
    // and offsetMax is still 50.
    sizeDelta_ -= d;
    anchoredPosition_ += Vector2{d.x * (1.0f - pivot_.x), d.y * (1.0f - pivot_.y)};
    SyncTree();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta_ += d;
    // Mirror case of SetOffsetMin: shifting by the pivot's share holds the lower-left corner
    // still.
    anchoredPosition_ += Vector2{d.x * pivot_.x, d.y * pivot_.y};
    SyncTree();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    SyncTree();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    SyncTree();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    // A move leaves the rectangle in local space unchanged, so the children's positions still hold
    // and need no sync.
    Sync();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    SyncTree();
}

void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    SyncTree();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
    Rect p = parentRect();
    // Solves size() for sizeDelta: for 120 wide in a parent of 200 with an anchor span of 0.5, it
    // becomes 20.
    if (axis == Axis::Horizontal) sizeDelta_.x = s - p.width * (anchorMax_.x - anchorMin_.x);
    else sizeDelta_.y = s - p.height * (anchorMax_.y - anchorMin_.y);
    SyncTree();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float s) {
    bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    bool farEnd = edge == Edge::Top || edge == Edge::Right;
    float anchor = farEnd ? 1.0f : 0.0f;
    float& aMin = vertical ? anchorMin_.y : anchorMin_.x;
    float& aMax = vertical ? anchorMax_.y : anchorMax_.x;
    aMin = aMax = anchor;
    (vertical ? sizeDelta_.y : sizeDelta_.x) = s;
    float p = vertical ? pivot_.y : pivot_.x;
    (vertical ? anchoredPosition_.y : anchoredPosition_.x) = farEnd ? -inset - s * (1.0f - p) : inset + s * p;
    SyncTree();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0.0f}, Vector3{r.xMin(), r.yMax(), 0.0f}, Vector3{r.xMax(), r.yMax(), 0.0f},
            Vector3{r.xMax(), r.yMin(), 0.0f}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> c = GetLocalCorners();
    for (Vector3& v : c) v = TransformPoint(v);
    return c;
}

Vector2 RectTransform::WorldToLocal(Vector2 world) const {
    Vector3 l = InverseTransformPoint({world.x, world.y, position().z});
    return {l.x, l.y};
}

// Rectangles without a positive width and height catch nothing; with inclusive edges alone, a
// zero-sized one would still accept a point exactly on it.
bool RectTransform::ContainsWorldPoint(Vector2 world) const {
    Vector2 l = WorldToLocal(world);
    Rect r = rect();
    // Inclusive edges, so a point on the border of a full-screen blocker is still caught.
    return l.x >= r.xMin() && l.x <= r.xMax() && l.y >= r.yMin() && l.y <= r.yMax() && r.width > 0.0f &&
           r.height > 0.0f;
}

void RectTransform::Sync() {
    Vector2 ref = AnchorReference(parentRect());
    Vector3 local = localPosition();
    // A moved Transform wins only if anchoredPosition is unchanged since the last sync; if both
    // changed, or before the first sync, the fields win. With a reference x of 50, a local x moved
    // to 70 is taken back as 20.
    if (synced_ && anchoredPosition_ == syncedAnchored_ && (local.x != syncedLocal_.x || local.y != syncedLocal_.y)) {
        anchoredPosition_ = {local.x - ref.x, local.y - ref.y};
    }
    Vector3 want{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, local.z};
    if (!(want == local)) SetLocalPosition(want);
    synced_ = true;
    syncedAnchored_ = anchoredPosition_;
    syncedLocal_ = want;
}

void RectTransform::SyncTree() {
    Sync();
    GameObject* go = gameObject();
    if (!go) return;
    for (const auto& child : go->children()) {
        // A child with a plain Transform ends the descent. Elements directly below it see an empty
        // parent rectangle, so their reference point does not depend on this one.
        if (auto* rt = dynamic_cast<RectTransform*>(child->transform())) rt->SyncTree();
    }
}

void RectTransform::SetFieldsForLayout(Vector2 aMin, Vector2 aMax, Vector2 anchored, Vector2 delta) {
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    anchoredPosition_ = anchored;
    sizeDelta_ = delta;
}

}  // namespace engine
