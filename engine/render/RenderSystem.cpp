/*
 * Keeps lists of renderers, cameras and draw hooks, and turns them into a picture once a frame.
 * Render chooses the buffer to draw into, passes the active cameras to RenderCamera in depth
 * order, then adds canvas hooks and gizmos and hands the result to the display. screen_ wraps
 * either pixels lent by the display or a buffer of its own; screenInDisplay_ tells which, and
 * DropStaleScreen lets go of lent pixels that are no longer held. The lists hold plain pointers,
 * so a renderer or camera must unregister before it dies.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Gizmos.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderWorkers.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// A clear touches every pixel of the frame: spread it over the render workers like the drawing.
void FillInBands(PixelBuffer& target, uint32_t value) {
    const int rows = target.height();
    // A band has at least 32 rows unless the whole picture is smaller: 100 rows give at most 3
    // bands, and fewer than 64 rows give one.
    const int bands = std::max(1, std::min(RenderWorkers::count(), rows / 32));
    RenderWorkers::Run(bands, [&](int band) {
        // Each band starts where the one before ends, so rounding leaves no gap: 100 rows in 3
        // bands split as 0-33, 33-66 and 66-100.
        const int y0 = rows * band / bands, y1 = rows * (band + 1) / bands;
        std::fill(target.row(y0), target.row(y0) + static_cast<size_t>(y1 - y0) * static_cast<size_t>(target.width()),
                  value);
    });
}

}  // namespace

RenderSystem& RenderSystem::Get() {
    // Never destroyed: components still alive at exit unregister from it in their destructors.
    static RenderSystem* system = new RenderSystem();
    return *system;
}

void RenderSystem::Register(Renderer* r) {
    // slot_ is the index in renderers_, or -1 when not registered, so a second call changes
    // nothing.
    if (r->slot_ >= 0) return;
    r->slot_ = static_cast<int>(renderers_.size());
    // Every new registration takes a fresh number, so a renderer that was disabled and enabled
    // again draws after those it ties with.
    r->sequence_ = nextSequence_++;
    renderers_.push_back(r);
}

void RenderSystem::Unregister(Renderer* r) {
    if (r->slot_ < 0) return;
    size_t slot = static_cast<size_t>(r->slot_);
    if (slot < renderers_.size() && renderers_[slot] == r) {
        // The last renderer moves into the gap, which avoids shifting the rest: removing A from A,
        // B, C leaves C, B. The list is therefore in no useful order, and drawing sorts by
        // sequence instead.
        renderers_[slot] = renderers_.back();
        renderers_[slot]->slot_ = static_cast<int>(slot);
        renderers_.pop_back();
    }
    // Has to come last: when r was itself the last entry, the move above has just written its slot
    // again.
    r->slot_ = -1;
}

void RenderSystem::Register(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void RenderSystem::Unregister(Camera* c) { cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end()); }

std::vector<Camera*> RenderSystem::cameras() const {
    std::vector<Camera*> out;
    for (Camera* c : cameras_) {
        if (c->isActiveAndEnabled()) out.push_back(c);
    }
    // Stable, so cameras of equal depth keep the order in which they registered.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* RenderSystem::mainCamera() const {
    std::vector<Camera*> all = cameras();
    for (Camera* c : all) {
        if (c->CompareTag("MainCamera")) return c;
    }
    // With no tagged camera, the active one of lowest depth stands in; null only when no camera is
    // active.
    return all.empty() ? nullptr : all.front();
}

int RenderSystem::AddCanvasHook(int order, DrawHook draw) {
    hooks_.push_back({nextHookId_, order, nullptr, false, std::move(draw)});
    return nextHookId_++;
}

int RenderSystem::AddCameraHook(Camera* camera, int order, DrawHook draw) {
    // The flag is stored beside the reference so that a hook whose camera reference reads null is
    // not taken for a canvas hook.
    hooks_.push_back({nextHookId_, order, camera, true, std::move(draw)});
    return nextHookId_++;
}

void RenderSystem::SetHookOrder(int id, int order) {
    for (Hook& h : hooks_) {
        if (h.id == id) h.order = order;
    }
}

void RenderSystem::RemoveHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
                 hooks_.end());
}

void RenderSystem::RunHooks(const Camera* camera) {
    std::vector<const Hook*> due;
    for (const Hook& h : hooks_) {
        // A null camera selects the canvas hooks; otherwise only the hooks of that very camera
        // match.
        if (camera ? (h.forCamera && h.camera.get() == camera) : !h.forCamera) due.push_back(&h);
    }
    std::stable_sort(due.begin(), due.end(), [](const Hook* a, const Hook* b) { return a->order < b->order; });
    // A hook may add or remove hooks; run copies of the callbacks.
    std::vector<DrawHook> calls;
    for (const Hook* h : due) calls.push_back(h->draw);
    // The list is fixed by now: a hook removed by an earlier one still runs this time, and one
    // added waits for the next pass.
    for (auto& call : calls) {
        if (call) call();
    }
}

void RenderSystem::RenderCamera(Camera& camera) {
    PixelBuffer* target = nullptr;
    if (camera.targetTexture) {
        if (!camera.targetTexture->IsCreated()) return;
        target = &camera.targetTexture->pixels();
    } else {
        // A camera can be rendered outside Render, when the screen may be stale or of another
        // size. Within Render the size already fits and this changes nothing.
        ResizeScreen(0xFF000000u);
        target = &screen_;
    }
    if (target->empty()) return;


    RenderContext ctx;
    ctx.camera = &camera;
    ctx.worldToPixel = camera.WorldToPixelMatrix();
    ctx.viewBounds = camera.ViewBounds();

    struct Item {
        int layer;
        int order;
        float z;
        uint64_t sequence;
        Renderer* renderer;
    };
    std::vector<Item> items;
    items.reserve(renderers_.size());
    // Unsigned, so that shifting a mask with its top bit set brings in zeros.
    const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
    for (Renderer* r : renderers_) {
        GameObject* go = r->gameObject();
        if (!go || !go->activeInHierarchy() || !r->enabled()) continue;
        // Bit n of the mask stands for layer n: mask 0x20 shows layer 5 only. The layer must lie
        // in 0..31 for the shift to be defined.
        if (((mask >> static_cast<uint32_t>(go->layer())) & 1u) == 0) continue;
        Vector4 b;
        // Boxes that only touch the view are kept: with a view from x 0 to 10, a box starting at
        // 10 is drawn and one starting at 10.5 is skipped.
        if (r->WorldBounds(b) && (b.z < ctx.viewBounds.x || b.x > ctx.viewBounds.z || b.w < ctx.viewBounds.y ||
                                  b.y > ctx.viewBounds.w)) {
            continue;
        }
        // The keys are worked out once here, since the layer is looked up by name and the depth
        // walks the parent chain; the comparisons then read plain numbers.
        items.push_back({r->sortingLayerIndex(), r->sortingOrder, PlacementOf(r->transform()).z, r->sequence(), r});
    }
    // std::sort does not keep ties in order, but sequence numbers differ between renderers, so the
    // result is the same each frame.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first, nearer on top
        return a.sequence < b.sequence;
    });

    EffectContext effect;
    Vector3 p = camera.transform()->position();
    effect.cameraPosition = {p.x, p.y};
    effect.time = Time::time();
    {
        Draw2D::TargetScope scope(target, effect);
        if (camera.clearFlags == CameraClearFlags::SolidColor) {
            Color bg = camera.backgroundColor;
            if (!camera.targetTexture) bg.a = 1.0f;  // the screen has nothing behind it to show through
            // Queued with the draws, so the parts the background art covers are never cleared.
            Draw2D::Clear(PixelBuffer::Pack(bg));
        }
        for (const Item& item : items) item.renderer->Render(ctx);
        // Still inside the target scope, so these hooks land in the same picture, on top of the
        // renderers.
        RunHooks(&camera);
    }
    if (camera.targetTexture) camera.targetTexture->MarkChanged();
}

void RenderSystem::Render() {
    RenderTexture::TrimPool();
    // Without a display nobody can see the screen (unit tests of game logic): only render textures draw.
    const bool screenWanted = drawScreen_ && Display::initialized();
    const std::vector<Camera*> all = cameras();
    if (screenWanted) {
        // Comes before the resize: a borrowed frame already has the screen's size, so ResizeScreen
        // allocates a buffer only when nothing was lent or the lent size differs.
        BorrowDisplayFrame();
        ResizeScreen(0);
        // Black behind everything, unless the first camera that draws to the screen clears it anyway.
        auto first = std::find_if(all.begin(), all.end(), [](Camera* c) { return !c->targetTexture; });
        if (first == all.end() || (*first)->clearFlags != CameraClearFlags::SolidColor) {
            FillInBands(screen_, 0xFF000000u);
        }
    }
    for (Camera* camera : all) {
        if (!camera->targetTexture && !screenWanted) continue;
        RenderCamera(*camera);
    }
    if (screenWanted) {
        Camera* main = mainCamera();
        EffectContext effect;
        if (main) {
            Vector3 p = main->transform()->position();
            effect.cameraPosition = {p.x, p.y};
        }
        effect.time = Time::time();
        Draw2D::TargetScope scope(&screen_, effect);
        RunHooks(nullptr);
        // The matrix maps to the pixels of the main camera's own target, so it fits the screen
        // only when that camera draws there.
        if (Gizmos::enabled() && main && !main->targetTexture) Gizmos::Draw(main->WorldToPixelMatrix());
        // Draws are queued, so they must reach the pixels before the display is given the buffer.
        Draw2D::Flush();
        Present();
    }
}

// Cleared here and not after drawing, so gizmos do not pile up over frames in which the screen is
// skipped.
void RenderSystem::EndFrame() { Gizmos::Clear(); }

PixelBuffer& RenderSystem::screen() {
    DropStaleScreen();
    return screen_;
}

void RenderSystem::DropStaleScreen() {
    if (screenInDisplay_ && Display::lockedFrame() != screen_.data()) {
        screen_ = PixelBuffer();
        screenInDisplay_ = false;
    }
}

void RenderSystem::BorrowDisplayFrame() {
    const int w = Screen::width(), h = Screen::height();
    if (uint32_t* pixels = Display::LockFrame(w, h)) {
        // The same pixels at the same size need no new wrapper, and the display already knows
        // them.
        if (screen_.data() != pixels || screen_.width() != w || screen_.height() != h) {
            // Not owned: the display keeps the texture (every frame clears what it draws into).
            screen_ = PixelBuffer::AdoptMapped(w, h, std::shared_ptr<uint32_t>(pixels, [](uint32_t*) {}));
            Present();
        }
        screenInDisplay_ = true;
    } else {
        DropStaleScreen();
    }
}

void RenderSystem::ResizeScreen(uint32_t fill) {
    DropStaleScreen();
    if (screen_.width() == Screen::width() && screen_.height() == Screen::height()) return;
    screen_.Resize(Screen::width(), Screen::height(), fill);
    // The display must never keep the buffer that moved.
    Present();
}

void RenderSystem::Present() {
    // The display shows (and screenshots) the screen buffer itself; it copies it only into a window.
    Display::SetFrame(screen_.data(), screen_.width(), screen_.height());
}


void RenderSystem::OnReset() {
    // Everything registered is gone with the scenes; drop what the last run left behind.
    for (Renderer* r : renderers_) r->slot_ = -1;
    renderers_.clear();
    cameras_.clear();
    hooks_.clear();
    Gizmos::Clear();
    RenderTexture::ClearPool();
    if (screenInDisplay_) {
        screen_ = PixelBuffer();
        screenInDisplay_ = false;
    }
    drawScreen_ = true;
}

}  // namespace engine
