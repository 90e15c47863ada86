#pragma once
#include <cstdint>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/object/Component.h"

namespace engine {

// Position, rotation and scale of a game object relative to its parent. The hierarchy itself lives on the
// game objects (which own their children); Transform is the view of it in space.
class Transform : public Component {
public:
    Transform() = default;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return rotation().inverse() * world; }
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    void Rotate(float zDegrees) { SetLocalRotation(localRotation_ * Quaternion::AngleZ(zDegrees)); }

    Transform* parent() const;
    // Keeps the world pose by default, as a designer expects when dragging objects around.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    // Slash-separated names below this transform ("Body/Head").
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform* other) const;

    // Bumped whenever this transform or an ancestor moves; systems that mirror poses compare it.
    uint64_t worldVersion() const;

    // Copies the local pose (used when a RectTransform replaces a plain one).
    void CopyLocalFrom(const Transform& other);

private:
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1.0f, 1.0f, 1.0f};
    uint64_t version_ = 0;
    void Touch();
};

}  // namespace engine
