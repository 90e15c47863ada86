#include "framework/utils/BillboardText.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/WorldText.h"

namespace OrvandiLib::Utils {

void BillboardText::Awake() { textMesh_ = GetComponent<engine::WorldText>(); }

void BillboardText::Update() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    // The cameras are orthographic: facing the camera means looking the way it looks. Turning the label's
    // forward axis onto the camera's position would show its back (mirrored) and, off the screen's centre,
    // tilt it out of the picture plane.
    transform()->SetRotation(cam->transform()->rotation());
}

void BillboardText::SetText(const std::string& text) {
    if (textMesh_) textMesh_->SetText(text);
}

void BillboardText::Reflect(engine::TypeBuilder<BillboardText>& t) { t.Method("SetText", &BillboardText::SetText); }

}  // namespace OrvandiLib::Utils
