/*
 * Rebuilds the ordered list of what each canvas draws, then draws it through hooks held by the
 * render system. Render runs the layout pass, advances the transitions of the controls that pass
 * collected, and matches the camera hooks to the cameras in use. Drawing happens later, when the
 * hooks call back and read batches_ as the last pass left it. Depths, batches and the control list
 * all come from the same walk over the object trees, so they are valid only until the next pass.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"

namespace engine {

UiSystem& UiSystem::Get() {
    static UiSystem system;
    return system;
}

// Visits an object before its children, so within a batch a child's graphics lie above its
// parent's. The batch is passed as an index because adding a nested batch can reallocate batches_
// and would leave a reference dangling.
void UiSystem::Walk(GameObject* object, size_t batch) {
    if (!object->activeInHierarchy() || object->isMarkedForDestroy()) return;
    if (auto* rt = dynamic_cast<RectTransform*>(object->transform())) rt->Sync();
    // The batch's own canvas is skipped here, since UpdateLayout or the branch below already made
    // its batch. A nested canvas that does not override sorting keeps filling its parent's batch.
    if (auto* canvas = object->GetComponent<Canvas>(); canvas && canvas != batches_[batch].canvas.get()) {
        // A switched-off canvas hides everything below it.
        if (!canvas->enabled()) return;
        if (canvas->overrideSorting()) {
            CanvasBatch nested;
            nested.canvas.Reset(canvas);
            nested.camera = batches_[batch].camera;
            nested.worldSpace = batches_[batch].worldSpace;
            nested.sortingLayer = canvas->sortingLayerIndex();
            nested.sortingOrder = canvas->sortingOrder();
            // Sharing the parent's sequence makes equal sorting values a full tie, and the stable
            // sort then keeps the nested batch after its parent, so it draws on top.
            nested.sequence = batches_[batch].sequence;
            batches_.push_back(std::move(nested));
            batch = batches_.size() - 1;
        }
    }
    // Runs before the children are walked, so whatever it sets on them is in place when their own
    // rectangles sync.
    for (LayoutGroup* g : object->GetComponents<LayoutGroup>()) {
        if (g->enabled()) g->SetLayout();
    }
    for (Slider* s : object->GetComponents<Slider>()) {
        if (s->enabled()) s->UpdateVisuals();
    }
    for (Selectable* s : object->GetComponents<Selectable>()) {
        if (s->enabled()) selectables_.emplace_back(s);
    }
    for (Graphic* g : object->GetComponents<Graphic>()) {
        if (!g->enabled()) continue;
        // The depth is the graphic's index in its batch: the third one added gets 2. UpdateLayout
        // uses -1 for a graphic not in the current pass.
        g->SetDepth(static_cast<int>(batches_[batch].graphics.size()));
        batches_[batch].graphics.emplace_back(g);
    }
    // Children may be added by the calls above; index rather than iterate.
    for (size_t i = 0; i < object->children().size(); ++i) Walk(object->children()[i].get(), batch);
}

void UiSystem::UpdateLayout() {
    // Resets everything listed by the last pass, so a graphic hidden since then does not keep an
    // old depth. Those still shown get a new one in Walk.
    for (Ref<Graphic>& g : drawnBefore_) {
        if (g) g->SetDepth(-1);
    }
    batches_.clear();
    selectables_.clear();
    std::vector<Canvas*> canvases = Canvas::all();
    for (size_t i = 0; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        c->Drive();
        CanvasBatch b;
        b.canvas.Reset(c);
        b.camera.Reset(c->drawingCamera());
        b.worldSpace = c->renderMode() == Canvas::RenderMode::WorldSpace;
        // Only world-space canvases are dropped for lack of a camera; a screen canvas without one
        // goes on as an overlay.
        if (b.worldSpace && !b.camera) continue;  // nothing to see it through
        b.sortingLayer = c->sortingLayerIndex();
        b.sortingOrder = c->sortingOrder();
        b.sequence = static_cast<int>(i);
        batches_.push_back(std::move(b));
        Walk(c->gameObject(), batches_.size() - 1);
    }
    // Sorted only after all the walks, because Walk addresses batches by index. The sorting layer
    // counts between camera canvases only; overlays go by order and then sequence.
    std::stable_sort(batches_.begin(), batches_.end(), [](const CanvasBatch& a, const CanvasBatch& b) {
        bool ca = static_cast<bool>(a.camera), cb = static_cast<bool>(b.camera);
        if (ca != cb) return ca;  // camera canvases under overlays
        if (ca && a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.sequence < b.sequence;
    });
    drawnBefore_.clear();
    for (const CanvasBatch& b : batches_) {
        for (const Ref<Graphic>& g : b.graphics) drawnBefore_.push_back(g);
    }
}

void UiSystem::DrawBatch(const CanvasBatch& batch) {
    if (!Draw2D::target()) return;
    Affine2D toTarget;
    if (batch.worldSpace) {
        if (!batch.camera) return;
        toTarget = batch.camera->WorldToPixelMatrix();
    } else {
        // Screen canvases live in screen pixels; another target size (a camera's render texture) scales.
        float sx = Screen::width() > 0 ? static_cast<float>(Draw2D::targetWidth()) / static_cast<float>(Screen::width()) : 1.0f;
        float sy = Screen::height() > 0 ? static_cast<float>(Draw2D::targetHeight()) / static_cast<float>(Screen::height()) : 1.0f;
        // A 960-pixel-wide target for a 1920-pixel-wide screen gives a factor of 0.5. A screen
        // size of zero falls back to 1 instead of dividing by it.
        toTarget = Affine2D::Scale({sx, sy});
    }
    UiMesh mesh;
    std::vector<Vertex2D> vertices;
    for (const Ref<Graphic>& ref : batch.graphics) {
        Graphic* g = ref.get();
        if (!g || !g->isActiveAndEnabled()) continue;
        Color tint = g->tint();
        tint.a *= CanvasGroup::AlphaAt(g->gameObject());
        // Written as a negation so that a NaN alpha is skipped as well.
        if (!(tint.a > 0.0f)) continue;
        // The mesh is reused between graphics and not cleared here, so each PopulateMesh has to
        // start it afresh, or earlier geometry would be drawn again.
        g->PopulateMesh(mesh);
        if (mesh.empty()) continue;
        Affine2D xf = toTarget * PlacementOf(g->transform()).matrix;
        vertices.resize(mesh.vertices.size());
        bool visible = false;
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const UiVertex& v = mesh.vertices[i];
            Color c = v.color * tint;
            visible = visible || c.a > 0.0f;
            vertices[i] = {xf.Apply(v.position), v.uv, c};
        }
        // Invisible catchers of touches (alpha 0) cost nothing to draw.
        if (!visible) continue;
        Draw2D::DrawGeometry(vertices.data(), static_cast<int>(vertices.size()), mesh.indices.data(),
                             static_cast<int>(mesh.indices.size()), g->mainTexture(), g->material().get());
    }
}

void UiSystem::DrawOverlays() {
    for (const CanvasBatch& b : batches_) {
        if (!b.camera) DrawBatch(b);
    }
}

void UiSystem::DrawForCamera(const Camera* camera) {
    for (const CanvasBatch& b : batches_) {
        if (b.camera.get() == camera) DrawBatch(b);
    }
}

// Adds the overlay hook once and keeps one hook per camera that some batch uses. An id of 0 stands
// for no overlay hook.
void UiSystem::SyncHooks() {
    RenderSystem& rs = RenderSystem::Get();
    if (!overlayHook_) overlayHook_ = rs.AddCanvasHook(0, [this] { DrawOverlays(); });
    std::map<const Camera*, Camera*> wanted;
    for (const CanvasBatch& b : batches_) {
        if (Camera* c = b.camera.get()) wanted[c] = c;
    }
    for (auto it = cameraHooks_.begin(); it != cameraHooks_.end();) {
        // The key is a bare address, which a new camera could take over after the old one is gone.
        // The reference stored beside it tells the two apart, and the loop below then adds a fresh
        // hook.
        if (!it->second.first || !wanted.count(it->first)) {
            rs.RemoveHook(it->second.second);
            it = cameraHooks_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, cam] : wanted) {
        if (cameraHooks_.count(key)) continue;
        // A plain copy for the lambda to capture. DrawForCamera only compares this pointer and
        // never follows it.
        const Camera* target = cam;
        int id = rs.AddCameraHook(cam, 0, [this, target] { DrawForCamera(target); });
        cameraHooks_[key] = {Ref<Camera>(cam), id};
    }
}

void UiSystem::Render() {
    UpdateLayout();
    // Unscaled time keeps control transitions running while the game's time scale is zero.
    float dt = Time::unscaledDeltaTime();
    for (Ref<Selectable>& s : selectables_) {
        if (s) s->UpdateTransition(dt);
    }
    SyncHooks();
}

void UiSystem::OnReset() {
    batches_.clear();
    selectables_.clear();
    drawnBefore_.clear();
    // The render system may or may not have dropped its hooks already; removing twice is harmless.
    RenderSystem& rs = RenderSystem::Get();
    if (overlayHook_) rs.RemoveHook(overlayHook_);
    for (auto& [camera, hook] : cameraHooks_) rs.RemoveHook(hook.second);
    // Zero makes the next SyncHooks register the overlay hook again.
    overlayHook_ = 0;
    cameraHooks_.clear();
}

}  // namespace engine
