/*
 * Each frame the current event system brings the UI layout up to date, turns touches and the mouse
 * into ProcessPointer calls, then runs the navigator. ProcessPointer raycasts through the canvas
 * batches and passes the hit to Press, Release, or HandleEnterExit and Drag, which share one
 * PointerEventData per pointer id that outlives the frame. Handlers may destroy objects, so hit
 * elements are held in Ref and read again after calls. Scripted presses feed fingers to the input
 * driver and so take the same path as touches.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {
std::vector<EventSystem*>& Registry() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// Finds the nearest object that contains both, where an object counts as containing itself; null
// if either is null or they share no ancestor.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->parent()) {
        for (GameObject* y = b; y; y = y->parent()) {
            if (x == y) return x;
        }
    }
    return nullptr;
}

// Lets a press on a label inside the named button, or on the parent of the named object, count as
// reaching it.
bool Related(GameObject* a, GameObject* b) {
    return a && b && (a == b || a->transform()->IsChildOf(b->transform()) || b->transform()->IsChildOf(a->transform()));
}
}  // namespace

void EventSystem::Reflect(TypeBuilder<EventSystem>& t) { t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold); }

// The system enabled earliest is current. Update does nothing on the others until those ahead of
// them are disabled.
EventSystem* EventSystem::current() {
    auto& r = Registry();
    return r.empty() ? nullptr : r.front();
}

EventSystem& EventSystem::EnsureExists() {
    if (EventSystem* es = current()) return *es;
    GameObject* go = GameObject::Create("EventSystem");
    DontDestroyOnLoad(go);
    auto* es = go->AddComponent<EventSystem>();
    // Normally OnEnable has registered it; an object made while the runtime is not waking objects still works.
    if (!current()) Registry().push_back(es);
    return *es;
}

void EventSystem::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void EventSystem::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // Pointer state is dropped here without sending exit, up or end-drag events.
    pointers_.clear();
    navigator_.Clear();
}

void EventSystem::Update() {
    if (current() == this) Process();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) {
    std::vector<RaycastResult> hits;
    const auto& batches = UiSystem::Get().batches();
    // Batches and the graphics in them are walked from last to first, so the topmost hit lands at
    // the front, which is the one Raycast takes. Testing b-- > 0 lets an unsigned index stop after
    // 0.
    for (size_t b = batches.size(); b-- > 0;) {
        const UiSystem::CanvasBatch& batch = batches[b];
        if (!batch.canvas) continue;
        Vector2 point = screenPosition;
        if (batch.worldSpace) {
            if (!batch.camera) continue;
            // World-space graphics are tested against a world x and y, so the pixel position goes
            // through the batch's camera first; other batches use pixels as they are.
            Vector3 w = batch.camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0.0f});
            point = {w.x, w.y};
        }
        for (size_t i = batch.graphics.size(); i-- > 0;) {
            Graphic* g = batch.graphics[i].get();
            if (!g || !g->isActiveAndEnabled() || !g->raycastTarget() || g->depth() < 0) continue;
            if (!CanvasGroup::BlocksRaycastsAt(g->gameObject())) continue;
            if (!g->Raycast(point)) continue;
            RaycastResult r;
            r.gameObject.Reset(g->gameObject());
            r.graphic.Reset(g);
            r.screenPosition = screenPosition;
            r.sortingLayer = batch.sortingLayer;
            r.sortingOrder = batch.sortingOrder;
            r.depth = g->depth();
            hits.push_back(r);
        }
    }
    return hits;
}

RaycastResult EventSystem::Raycast(Vector2 screenPosition) {
    std::vector<RaycastResult> hits = RaycastAll(screenPosition);
    return hits.empty() ? RaycastResult{} : hits.front();
}

// Answers from the last processed state; a finger that has been lifted has no entry and gives
// false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pointerEnter;
}

void EventSystem::Process() {
    // Hit tests read the batches and rectangles, so the layout must be current before any pointer
    // is handled.
    UiSystem::Get().UpdateLayout();
    std::vector<Touch> touches = Input::touches();
    std::set<int> seen;
    for (const Touch& t : touches) {
        seen.insert(t.fingerId);
        bool known = pointers_.count(t.fingerId) > 0;
        bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A finger that went down and up between two frames still taps.
        bool pressed = t.phase == TouchPhase::Began || (!known && ended);
        if (!known && !pressed) continue;  // held since before this event system existed
        ProcessPointer(t.fingerId, t.position, pressed, ended, true);
    }
    // Fingers that vanished without an end (input reset) let go of what they held.
    std::vector<int> stale;
    for (auto& [id, data] : pointers_) {
        // Ids are gathered first because ProcessPointer erases a released touch, which would break
        // this loop's iterator. The mouse, id -1, is left out as it is never among the touches.
        if (id >= 0 && !seen.count(id)) stale.push_back(id);
    }
    for (int id : stale) ProcessPointer(id, pointers_[id].position, false, true, true);

    if (Input::mousePresent()) {
        ProcessPointer(-1, Input::mousePosition(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false);
    }
    navigator_.Process();
}

void EventSystem::ProcessPointer(int id, Vector2 position, bool pressed, bool released, bool touch) {
    auto [it, inserted] = pointers_.try_emplace(id);
    PointerEventData& data = it->second;
    // A new pointer starts at its own position, so its first delta is zero and not a jump from the
    // default position.
    if (inserted) {
        data.pointerId = id;
        data.position = position;
    }
    data.Reset();
    data.delta = position - data.position;
    data.position = position;
    data.pointerCurrentRaycast = Raycast(position);
    Ref<GameObject> over = data.pointerCurrentRaycast.gameObject;

    if (pressed) {
        Press(data, over.get());
        // The path is used once, to warn when the scripted press landed on something unrelated,
        // and then forgotten.
        if (auto s = scriptedPaths_.find(id); s != scriptedPaths_.end()) {
            GameObject* wanted = GameObject::Find(s->second);
            if (!Related(over.get(), wanted)) {
                Log::Warning("Input script: pressing \"" + s->second + "\" reached " +
                             (over ? "\"" + over->path() + "\"" : std::string("nothing")) +
                             " (something covers it, or it takes no pointer hits)");
            }
            scriptedPaths_.erase(s);
        }
    }
    // Not an else of the press: a tap that begins and ends within one frame runs Press and then
    // Release in this same call. Release does its own enter and exit work.
    if (released) {
        Release(data, over.get(), touch);
    } else {
        HandleEnterExit(data, over.get());
        Drag(data);
    }
    // A lifted finger's state ends here. The mouse entry stays, carrying its hover and last press
    // over to the next click.
    if (touch && released) pointers_.erase(id);
}

// Works out who holds the press and who would take a drag. The two are looked up separately, so a
// button inside a draggable area can hold the press while the area is the drag target.
void EventSystem::Press(PointerEventData& data, GameObject* overRaw) {
    Ref<GameObject> over(overRaw);
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    HandleEnterExit(data, over.get());

    Ref<GameObject> pressed(ExecuteEvents::ExecuteHierarchy(over.get(), data, &IPointerDownHandler::OnPointerDown));
    // When nothing takes the down event, the nearest click handler still becomes the pressed
    // object, so it can be clicked on release.
    if (!pressed) pressed.Reset(ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.get()));
    float now = Time::unscaledTime();
    // Times run from press to press: mouse presses on one object at 1.0, 1.2 and 1.6 seconds give
    // counts of 1, 2 and 1, since the last gap is not under 0.3.
    if (pressed && pressed == data.lastPress) data.clickCount = now - data.clickTime < 0.3f ? data.clickCount + 1 : 1;
    else data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = pressed;
    data.rawPointerPress = over;
    data.pointerDrag.Reset(ExecuteEvents::GetEventHandler<IDragHandler>(over.get()));
    if (data.pointerDrag) {
        ExecuteEvents::Execute(data.pointerDrag.get(), data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    }
}

// Sends up, then click or drop, then end-drag, and only then clears the drag state, so a drop
// handler still finds the drag in progress.
void EventSystem::Release(PointerEventData& data, GameObject* overRaw, bool touch) {
    Ref<GameObject> over(overRaw);
    ExecuteEvents::PointerUp(data.pointerPress.get(), data);
    GameObject* upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.get());
    // Read after the up event, whose handler may have destroyed the pressed object.
    GameObject* press = data.pointerPress.get();
    if (press && press == upHandler && data.eligibleForClick) {
        ExecuteEvents::PointerClick(press, data);
    } else if (data.pointerDrag && data.dragging) {
        ExecuteEvents::ExecuteHierarchy(over.get(), data, &IDropHandler::OnDrop);
    }
    data.eligibleForClick = false;
    // Remembered so that the next Press can tell a repeated click from a first one.
    data.lastPress = data.pointerPress;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    if (data.pointerDrag && data.dragging) {
        ExecuteEvents::Execute(data.pointerDrag.get(), data, &IEndDragHandler::OnEndDrag);
    }
    data.dragging = false;
    data.pointerDrag.Reset();
    if (touch) {
        // A lifted finger is over nothing, so everything it hovered gets an exit.
        HandleEnterExit(data, nullptr);
    } else if (over.get() != data.pointerEnter.get()) {
        // Leaving everything first means ancestors shared by the old and new element also get an
        // exit and a fresh enter.
        HandleEnterExit(data, nullptr);
        HandleEnterExit(data, over.get());
    }
}

void EventSystem::Drag(PointerEventData& data) {
    if (!data.pointerDrag || !data.IsPointerMoving()) return;
    if (!data.dragging) {
        float threshold = static_cast<float>(pixelDragThreshold);
        // Squared lengths avoid a square root: with a threshold of 10, a move of (6, 8) gives 100
        // >= 100 and starts the drag.
        if (!data.useDragThreshold || (data.pressPosition - data.position).sqrMagnitude() >= threshold * threshold) {
            ExecuteEvents::Execute(data.pointerDrag.get(), data, &IBeginDragHandler::OnBeginDrag);
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    if (data.pointerPress.get() != data.pointerDrag.get()) {
        // The drag takes over: whatever took the press lets go and will not be clicked.
        ExecuteEvents::PointerUp(data.pointerPress.get(), data);
        data.eligibleForClick = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
    }
    ExecuteEvents::Execute(data.pointerDrag.get(), data, &IDragHandler::OnDrag);
}

// Sends events only for the part of the hierarchy that changes: moving between two buttons of one
// panel exits the first and enters the second, while the panel stays hovered.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnterRaw) {
    Ref<GameObject> newEnter(newEnterRaw);
    if (!newEnter || !data.pointerEnter) {
        // The list is moved out before the exits run, so a handler that leads back here cannot
        // change it during the loop.
        std::vector<Ref<GameObject>> hovered = std::move(data.hovered);
        data.hovered.clear();
        for (Ref<GameObject>& h : hovered) ExecuteEvents::PointerExit(h.get(), data);
        if (!newEnter) {
            data.pointerEnter.Reset();
            return;
        }
    }
    if (data.pointerEnter && data.pointerEnter == newEnter) return;
    GameObject* root = CommonRoot(data.pointerEnter.get(), newEnter.get());
    for (GameObject* g = data.pointerEnter.get(); g && g != root; g = g->parent()) {
        Ref<GameObject> keep(g);
        ExecuteEvents::PointerExit(g, data);
        std::erase_if(data.hovered, [&](const Ref<GameObject>& h) { return h == keep; });
        // The exit handler may have destroyed g, and then its parent can no longer be read.
        if (!keep) break;
    }
    data.pointerEnter = newEnter;
    std::vector<GameObject*> chain;
    for (GameObject* g = newEnter.get(); g && g != root; g = g->parent()) chain.push_back(g);
    // The chain is fixed before any enter handler runs; the refs let the loop skip objects that an
    // earlier handler destroyed.
    std::vector<Ref<GameObject>> refs(chain.begin(), chain.end());
    for (Ref<GameObject>& g : refs) {
        if (!g) continue;
        ExecuteEvents::PointerEnter(g.get(), data);
        data.hovered.push_back(g);
    }
}

bool EventSystem::ScriptPress(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    if (!go) return false;
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    if (!rt) return false;
    // A path already held keeps its one finger; pressing it again counts as success and sends
    // nothing.
    if (scripted_.count(path)) return true;
    UiSystem::Get().UpdateLayout();
    Rect r = rt->rect();
    // The rectangle is in local space and need not start at zero: x = -20 with width 100 puts the
    // centre at 30.
    Vector3 c = rt->TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f});
    ScriptedFinger f{nextScriptFinger_++, {c.x, c.y}};
    scripted_[path] = f;
    // Must be in place before the finger is processed, because ProcessPointer looks the path up by
    // finger id on the press.
    scriptedPaths_[f.fingerId] = path;
    Input::Driver::TouchDown(f.fingerId, f.position);
    return true;
}

bool EventSystem::ScriptRelease(const std::string& path) {
    auto it = scripted_.find(path);
    if (it == scripted_.end()) {
        // Fails only if the path was never pressed and no such object exists; an object that is
        // just not held gives a warning.
        if (!GameObject::Find(path)) return false;
        Log::Warning("Input script: \"" + path + "\" is not held; nothing to release");
        return true;
    }
    // The finger lifts where it went down, even if the element has moved or gone meanwhile.
    Input::Driver::TouchUp(it->second.fingerId, it->second.position);
    scripted_.erase(it);
    return true;
}

}  // namespace engine
