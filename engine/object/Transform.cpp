/*
 * Stores a local pose and derives world values from it by walking up the parents on each call;
 * nothing is cached. World setters convert through the parent into local values and end in the
 * local setters, which bump a version counter. Hierarchy edits move the owning pointer of the game
 * object between child lists or scene root lists. Reparenting also updates the scene of the whole
 * subtree, and tells the host last, when the links agree again.
 */
#include "engine/object/Transform.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/object/ObjectHost.h"
#include "engine/object/Scene.h"

namespace engine {

// Whatever changes the pose has to come through here, or worldVersion stays the same and systems
// that compare it miss the move.
void Transform::Touch() { ++version_; }

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Touch();
}

// Normalised on the way in, so that repeated small rotations do not let the quaternion drift from
// unit length.
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    Touch();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Touch();
}

void Transform::CopyLocalFrom(const Transform& other) {
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    Touch();
}

// Null for a root. The link is kept on the game object, so there is no second copy of it here to
// fall out of step.
Transform* Transform::parent() const {
    GameObject* go = gameObject();
    return go && go->parent_ ? go->parent_->transform_ : nullptr;
}

Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

// Under a parent with a zero scale on some axis the world position cannot be reached on that axis,
// and the local coordinate becomes 0.
void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? (p->rotation() * localRotation_).normalized() : localRotation_;
}

// Solves parent * local = world for local, hence the inverse on the left side.
void Transform::SetRotation(Quaternion world) {
    Transform* p = parent();
    SetLocalRotation(p ? p->rotation().inverse() * world : world);
}

// Multiplies scales axis by axis up the chain and ignores the rotations between them, so it is
// only approximate when a rotated child sits under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

// Scale, then rotate, then move. With position (1, 0, 0), scale 2 and no rotation, local (3, 0, 0)
// gives 1 + 2 * 3 = 7 on x.
Vector3 Transform::TransformPoint(Vector3 local) const {
    return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

// Undoes TransformPoint in the opposite order: move, rotate back, divide by scale. In the example
// above, 7 gives (7 - 1) / 2 = 3.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 s = lossyScale();
    Vector3 d = rotation().inverse() * (world - position());
    // A flattened axis has no inverse; 0 keeps infinities and NaN from a division by zero out of
    // the local pose.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(d.x, s.x), safeDiv(d.y, s.y), safeDiv(d.z, s.z)};
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

int Transform::childCount() const { return static_cast<int>(gameObject()->children_.size()); }

Transform* Transform::GetChild(int index) const {
    auto& c = gameObject()->children_;
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return c[static_cast<size_t>(index)]->transform_;
}

// Matches one name per level and recurses with the rest. For "Body/Head" the head is "Body" and
// the recursion looks for "Head". An empty path is this transform itself, so "Body/" finds Body.
Transform* Transform::Find(const std::string& path) const {
    if (path.empty()) return const_cast<Transform*>(this);
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& child : gameObject()->children_) {
        if (child->name() != head || child->isMarkedForDestroy()) continue;
        if (slash == std::string::npos) return child->transform_;
        // A miss here does not end the search: with two children named Body, the second is tried
        // when the first has no Head.
        if (Transform* t = child->transform_->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

namespace {
// The list that owns the object among its siblings, or null for a root; callers then fall back to
// the scene's roots.
std::vector<std::unique_ptr<GameObject>>* SiblingList(GameObject* go) {
    if (go->parent()) return const_cast<std::vector<std::unique_ptr<GameObject>>*>(&go->parent()->children());
    return nullptr;
}
}  // namespace

// Also 0 when the object is in no list, so 0 alone does not prove that it is the first sibling.
int Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    const std::vector<std::unique_ptr<GameObject>>* list = SiblingList(go);
    if (!list && go->scene()) list = &go->scene()->roots();
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].get() == go) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    std::vector<std::unique_ptr<GameObject>>* list = SiblingList(go);
    if (!list && go->scene_) list = &go->scene_->roots_;
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [go](const auto& p) { return p.get() == go; });
    if (it == list->end()) return;
    // Ownership is held here while the slot is erased; erasing first would destroy the object, and
    // this transform with it.
    std::unique_ptr<GameObject> owned = std::move(*it);
    list->erase(it);
    // Clamped after the removal, so the index counts the other siblings. Moving A to 1 in [A, B,
    // C] leaves [B, C] and gives [B, A, C]; the list size itself is valid and means the end.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(owned));
    Touch();
}

// Relies on the clamp in SetSiblingIndex to turn the huge index into the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// A transform counts as a child of itself, which is how SetParent also refuses to parent an object
// to itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent()) {
        if (t == other) return true;
    }
    return false;
}

// The sum over the chain grows by one whenever a link of it is touched, so one comparison covers
// the transform and its ancestors.
uint64_t Transform::worldVersion() const {
    Transform* p = parent();
    return version_ + (p ? p->worldVersion() : 0);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (newParent == parent()) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // The world pose is read before the links change, because these getters walk the current
    // parents.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    // Take ownership out of the old place.
    std::unique_ptr<GameObject> owned;
    std::vector<std::unique_ptr<GameObject>>* from = go->parent_ ? &go->parent_->children_
                                                                  : (go->scene_ ? &go->scene_->roots_ : nullptr);
    if (from) {
        auto it = std::find_if(from->begin(), from->end(), [go](const auto& p) { return p.get() == go; });
        if (it != from->end()) {
            owned = std::move(*it);
            from->erase(it);
        }
    }
    if (!owned) return;  // a detached object with no owner cannot be moved this way

    if (newParent) {
        GameObject* p = newParent->gameObject();
        go->parent_ = p;
        Scene* scene = p->scene_;
        // The scene pointer is stored on each object, so the whole subtree has to be rewritten
        // along with the moved root.
        std::function<void(GameObject*)> setScene = [&](GameObject* g) {
            g->scene_ = scene;
            for (auto& c : g->children_) setScene(c.get());
        };
        setScene(go);
        p->children_.push_back(std::move(owned));
    } else {
        go->parent_ = nullptr;
        Scene* scene = go->scene_ ? go->scene_ : ObjectHost::Get().activeScene();
        if (scene == ObjectHost::Get().dontDestroyOnLoadScene() && go->scene_ != scene) scene = ObjectHost::Get().activeScene();
        std::function<void(GameObject*)> setScene = [&](GameObject* g) {
            g->scene_ = scene;
            for (auto& c : g->children_) setScene(c.get());
        };
        setScene(go);
        scene->roots_.push_back(std::move(owned));
    }
    // Without this the local values stay as they are, and the object jumps to the same offset
    // under its new parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Transform* p = parent();
        if (p) {
            Vector3 ps = p->lossyScale();
            auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            // Local scale is the old world scale divided by the new parent's: world 2 under a
            // parent of scale 4 becomes 0.5.
            SetLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
        } else {
            SetLocalScale(worldScale);
        }
    }
    // Needed even when the local pose was kept, since a new parent alone changes the world pose.
    Touch();
    // Called last, so that the host sees the new parent, scene and pose together.
    ObjectHost::Get().OnParentChanged(go);
}

}  // namespace engine
