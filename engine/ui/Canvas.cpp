/*
 * Keeps a shared list of enabled canvases, finds which ancestor a canvas sorts with or is drawn
 * through, and fits root screen-space canvases to the screen. Enabling lists the canvas, drives it
 * once and makes sure an event system exists; disabling takes it off the list. Drive sets the
 * scale factor and the rectangle together, so the two agree after each call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
}  // namespace

// The scale factor is not registered, because Drive works it out again for root screen-space
// canvases.
void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode_)
        .Field("sortingOrder", &Canvas::sortingOrder_)
        .Field("sortingLayerName", &Canvas::sortingLayerName_)
        .Field("overrideSorting", &Canvas::overrideSorting_)
        .Field("worldCamera", &Canvas::worldCamera_)
        .Field("planeDistance", &Canvas::planeDistance_)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit_);
}

const std::vector<Canvas*>& Canvas::all() { return Registry(); }

int Canvas::sortingLayerIndex() const { return ProjectSettings::SortingLayerIndex(sortingLayerName_); }

bool Canvas::isRootCanvas() const {
    GameObject* p = gameObject()->parent();
    return !p || !p->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (GameObject* p = gameObject()->parent(); p; p = p->parent()) {
        // The walk does not stop at the first match, so the topmost canvas wins.
        if (auto* c = p->GetComponent<Canvas>()) root = c;
    }
    return root;
}

Canvas* Canvas::sortingCanvas() {
    if (overrideSorting_ || isRootCanvas()) return this;
    for (GameObject* p = gameObject()->parent(); p; p = p->parent()) {
        auto* c = p->GetComponent<Canvas>();
        if (c && (c->overrideSorting_ || c->isRootCanvas())) return c;
    }
    return this;
}

Camera* Canvas::worldCamera() const { return worldCamera_.get(); }
void Canvas::SetWorldCamera(Camera* camera) { worldCamera_.Reset(camera); }

Camera* Canvas::drawingCamera() {
    Canvas* root = rootCanvas();
    Camera* cam = root->worldCamera_.get();
    // A disabled camera counts as none: a camera canvas then returns null, as an overlay does, and
    // a world-space one falls back to the main camera.
    if (cam && !cam->isActiveAndEnabled()) cam = nullptr;
    switch (root->renderMode_) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return cam;
        case RenderMode::WorldSpace: return cam ? cam : Camera::main();
    }
    return nullptr;
}

void Canvas::Drive() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || !isRootCanvas() || !isScreenSpace()) return;
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    float s = 1.0f;
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        s = scaler->ComputeScaleFactor(w, h);
        referencePixelsPerUnit_ = scaler->referencePixelsPerUnit;
    }
    // The negated comparison also catches NaN; the divisions below need a positive, finite s.
    if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
    scaleFactor_ = s;
    // On a 1920x1080 screen with s = 2, the centre is (960, 540) and the size 960x540, which the
    // local scale of 2 brings back to 1920x1080 pixels.
    rt->SetFieldsForLayout({0.0f, 0.0f}, {0.0f, 0.0f}, {w * 0.5f, h * 0.5f}, {w / s, h / s});
    if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    Vector3 scale{s, s, 1.0f};
    if (!(rt->localScale() == scale)) rt->SetLocalScale(scale);
    if (!(rt->localRotation() == Quaternion{})) rt->SetLocalRotation(Quaternion{});
    rt->Sync();
}

void Canvas::Awake() {
    // Drive returns early without a RectTransform, so a canvas on a plain transform gets one
    // before it is enabled.
    if (!dynamic_cast<RectTransform*>(transform())) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
    Drive();
    EventSystem::EnsureExists();
}

void Canvas::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

}  // namespace engine
