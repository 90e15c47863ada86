/*
 * Owns the scenes and drives every object through its life and each frame through its phases.
 * Propagate and Activate wake behaviours and put them on the loop lists and the start queue;
 * Deactivate and Teardown take them off again. RunFrame runs starts, fixed steps, updates,
 * routines and rendering in that order, and only then empties the destroy queue, so objects
 * destroyed with Destroy stay in memory until late in the frame. Callbacks may call back into the
 * runtime at nearly any point, which is why flags are set before calls and lists are walked by
 * index.
 */
#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <functional>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/object/ObjectAccess.h"
#include "engine/object/ObjectCloner.h"
#include "engine/object/Ref.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/runtime/EngineSystem.h"

namespace engine {

namespace {

using A = ObjectAccess;

// A loop list that tolerates additions and removals while it is being walked: removals leave a hole that is
// compacted after the walk, additions go to the end and are not visited by a walk already under way.
class BehaviourList {
public:
    // The slot lives in the behaviour and holds its index here, so Remove needs no search.
    void Add(Behaviour* b, int& slot) {
        slot = static_cast<int>(items_.size());
        items_.push_back(b);
        ++live_;
    }
    // A slot of -1 means not listed, which makes a repeated removal harmless. The entry becomes
    // null instead of being erased, so the indices of a walk under way stay right.
    void Remove(int& slot) {
        if (slot < 0) return;
        items_[static_cast<size_t>(slot)] = nullptr;
        slot = -1;
        --live_;
        dirty_ = true;
    }
    template <class F>
    void Walk(F&& call) {
        const size_t n = items_.size();
        for (size_t i = 0; i < n; ++i) {
            // Read through the index each time: an earlier call may have grown items_ and moved
            // its storage, or nulled this entry.
            Behaviour* b = items_[i];
            if (b) call(b);
        }
    }
    template <class SlotOf>
    void Compact(SlotOf slotOf) {
        // Closes the holes and rewrites the moved slots: [a, null, c] becomes [a, c] and c's slot
        // goes from 2 to 1. It shifts entries, so it must not run inside a Walk of the same list.
        if (!dirty_) return;
        size_t w = 0;
        for (size_t r = 0; r < items_.size(); ++r) {
            if (Behaviour* b = items_[r]) {
                items_[w] = b;
                slotOf(b) = static_cast<int>(w);
                ++w;
            }
        }
        items_.resize(w);
        dirty_ = false;
    }
    // Leaves the slots stored in the behaviours untouched; Reset therefore tears the scenes down
    // first, which sets them to -1.
    void Clear() {
        items_.clear();
        live_ = 0;
        dirty_ = false;
    }
    size_t live() const { return live_; }

private:
    std::vector<Behaviour*> items_;
    size_t live_ = 0;
    bool dirty_ = false;
};

}  // namespace

struct Runtime::Impl {
    std::vector<std::unique_ptr<Scene>> scenes;  // [0] survives scene loads
    Scene* active = nullptr;
    int nextSceneHandle = 1;

    BehaviourList updateList;
    BehaviourList fixedList;
    BehaviourList lateList;
    // Held through Ref, since a behaviour may be gone before its Start comes up; RunStarts skips
    // those.
    std::vector<Ref<Behaviour>> startQueue;

    // Raw pointers: code that frees a queued object early has to take its entry out first, as
    // DestroyImmediate and ActivateScene do.
    std::vector<Object*> destroyQueue;
    struct Delayed {
        Ref<Object> object;
        double at;
    };
    std::vector<Delayed> delayedDestroys;

    RoutineScheduler routines;
    std::vector<std::function<void()>> endOfFrameWork;
    std::vector<EngineSystem*> systems;

    std::function<void(Scene*)> sceneActivated;
    std::function<void()> sceneReset;

    double fixedAccumulator = 0.0;
};

namespace {

// Handles keep counting across a Reset, so none is given out twice: the start scenes get 1 and 2,
// and after a Reset with no loads between, 3 and 4. Making a scene does not activate it.
Scene* MakeScene(Runtime::Impl& impl, const std::string& name, const std::string& path) {
    impl.scenes.push_back(std::make_unique<Scene>(name, path));
    Scene* scene = impl.scenes.back().get();
    A::handle(*scene) = impl.nextSceneHandle++;
    return scene;
}

// What a fresh runtime starts with, and what a reset returns to: the scene that survives loads, and an empty
// active one.
void OpenStartScenes(Runtime::Impl& impl) {
    // Must come first: DontDestroyOnLoad takes scenes[0] as the surviving scene, and ActivateScene
    // starts its erase one past it.
    MakeScene(impl, "DontDestroyOnLoad", "");
    impl.active = MakeScene(impl, "Untitled", "");
}

// Lifecycle ----------------------------------------------------------------------------------------------

void Register(Runtime::Impl& impl, Behaviour* b) {
    // Only the loops named in the callback flags are joined, and a slot that is already set keeps
    // a behaviour from being listed twice.
    uint32_t flags = b->callbackFlags();
    if ((flags & kHasUpdate) && A::updateSlot(*b) < 0) impl.updateList.Add(b, A::updateSlot(*b));
    if ((flags & kHasFixedUpdate) && A::fixedSlot(*b) < 0) impl.fixedList.Add(b, A::fixedSlot(*b));
    if ((flags & kHasLateUpdate) && A::lateSlot(*b) < 0) impl.lateList.Add(b, A::lateSlot(*b));
    // started stays set when a behaviour is disabled, so enabling it again never brings a second
    // Start.
    if (!A::started(*b) && !A::startQueued(*b)) {
        A::startQueued(*b) = true;
        impl.startQueue.emplace_back(b);
    }
}

// The start queue is left alone; RunStarts drops entries whose behaviour is no longer enabled.
void Unregister(Runtime::Impl& impl, Behaviour* b) {
    impl.updateList.Remove(A::updateSlot(*b));
    impl.fixedList.Remove(A::fixedSlot(*b));
    impl.lateList.Remove(A::lateSlot(*b));
}

// Awake (once), then OnEnable when the behaviour is enabled in an active object.
void Activate(Runtime::Impl& impl, Behaviour* b) {
    GameObject* go = b->gameObject();
    if (b->isMarkedForDestroy()) return;
    if (!Application::isPlaying() && !b->runsInEditMode()) return;  // edit time: see EditMode.h
    if (!A::awoken(*b)) {
        // Set before the call, so that an Awake which leads back into Activate does not run a
        // second time.
        A::awoken(*b) = true;
        Ref<Behaviour> alive(b);
        b->Awake();
        // Awake may have destroyed b or switched its object off. The Ref is tested first, because
        // go may be gone together with b.
        if (!alive || !go->activeInHierarchy()) return;
    }
    if (b->enabled() && go->activeInHierarchy() && !A::enabledCalled(*b)) {
        A::enabledCalled(*b) = true;
        // Registered before OnEnable, so that an OnEnable which disables the behaviour finds its
        // slots to clear. The other way round, a disabled behaviour would end up on the lists.
        Register(impl, b);
        b->OnEnable();
    }
}

// OnDisable is paired with an earlier OnEnable through enabledCalled, so a behaviour that was
// never enabled gets neither. Routines end only when the object goes inactive; disabling just the
// behaviour lets them run on.
void Deactivate(Runtime::Impl& impl, Behaviour* b, bool objectDeactivated) {
    if (A::enabledCalled(*b)) {
        A::enabledCalled(*b) = false;
        Unregister(impl, b);
        b->OnDisable();
    }
    if (objectDeactivated) Runtime::Get().StopAllRoutines(b);
}

void Propagate(Runtime::Impl& impl, GameObject* go, bool parentActive) {
    bool now = go->scene() != nullptr && go->activeSelf() && parentActive;
    // No change here means none below either, so the walk ends. An object with activeSelf false
    // under a parent being switched on stays false, and its subtree is not visited.
    if (now == go->activeInHierarchy()) return;
    A::activeInHierarchy(*go) = now;
    // Index loops: a call may add components or children.
    auto& components = A::components(*go);
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!c->isBehaviour()) continue;
        auto* b = static_cast<Behaviour*>(c);
        if (now) {
            // Tested for each component, as the Awake or OnEnable of an earlier one may have
            // switched the object off again.
            if (go->activeInHierarchy()) Activate(impl, b);
        } else {
            Deactivate(impl, b, true);
        }
    }
    auto& children = A::children(*go);
    // Children get the object's current flag and not now, for the same reason: a callback may have
    // changed it meanwhile.
    for (size_t i = 0; i < children.size(); ++i) Propagate(impl, children[i].get(), go->activeInHierarchy());
}

// Sets only the scene pointers. Callers run it before Propagate, which treats an object without a
// scene as inactive.
void SetSceneRecursive(GameObject* go, Scene* scene) {
    A::scene(*go) = scene;
    for (auto& child : A::children(*go)) SetSceneRecursive(child.get(), scene);
}

bool ParentActive(GameObject* go) { return go->parent() ? go->parent()->activeInHierarchy() : true; }

void TeardownComponent(Runtime::Impl& impl, Component* c) {
    // Marked before any callback, so that Activate refuses to wake the component again from inside
    // OnDisable or OnDestroy.
    A::markedForDestroy(*c) = true;
    if (c->isBehaviour()) {
        auto* b = static_cast<Behaviour*>(c);
        Deactivate(impl, b, true);
        // OnDestroy is owed only to a behaviour that had its Awake, and only once.
        if (A::awoken(*b) && !A::destroyCalled(*b)) {
            A::destroyCalled(*b) = true;
            b->OnDestroy();
        }
        Unregister(impl, b);
    }
    // Cut last, so that references to the component still resolve while its own callbacks run.
    A::ReleaseToken(*c);
}

// OnDisable and OnDestroy for a whole hierarchy, children first, then the tokens are cut.
void Teardown(Runtime::Impl& impl, GameObject* go) {
    auto& children = A::children(*go);
    for (size_t i = 0; i < children.size(); ++i) Teardown(impl, children[i].get());
    auto& components = A::components(*go);
    for (size_t i = components.size(); i-- > 0;) {
        // A callback may have removed components and left the index past the end. Going from last
        // to first also takes later additions down before earlier ones.
        if (i >= components.size()) continue;
        TeardownComponent(impl, components[i].get());
    }
    // The object's own flags and token change after the callbacks, so OnDisable and OnDestroy
    // still find its token intact.
    A::activeInHierarchy(*go) = false;
    A::markedForDestroy(*go) = true;
    A::ReleaseToken(*go);
}

// Moves the owning pointer out of the parent's children or the scene's roots and gives it to the
// caller. The parent link is cleared while the scene pointer stays. Returns null when the object
// has no owner or is not in the owner's list.
std::unique_ptr<GameObject> Detach(GameObject* go) {
    std::vector<std::unique_ptr<GameObject>>* owner = nullptr;
    if (go->parent()) {
        owner = &A::children(*go->parent());
    } else if (go->scene()) {
        owner = &A::roots(*go->scene());
    } else {
        return nullptr;
    }
    for (auto it = owner->begin(); it != owner->end(); ++it) {
        if (it->get() == go) {
            std::unique_ptr<GameObject> out = std::move(*it);
            owner->erase(it);
            A::parent(*go) = nullptr;
            return out;
        }
    }
    return nullptr;
}

void DestroyNow(Runtime::Impl& impl, Object* object);

// The parent is asked first: a child carries a scene pointer too, yet it is stored in its parent's
// list and not among the roots.
std::vector<std::unique_ptr<GameObject>>* OwnerOf(GameObject* go) {
    if (go->parent()) return &A::children(*go->parent());
    if (go->scene()) return &A::roots(*go->scene());
    return nullptr;
}

// The end-of-frame destroy queue in one go: every object torn down in queue order, then taken out of its
// owner's list in one pass per list, then freed in queue order. Taking each out on its own shifted the whole list
// every time, so destroying n roots cost n squared. Until the pass, a torn-down object is still listed, but it
// is marked and its token is cut, and every walk over the lists passes over such objects.
// Which entries go is told by a state on the object itself, not by hash sets and a map of the taken objects:
// a node allocated and freed per object cost more than the rest of the runtime's share of a large batch. A child
// torn down with its parent is marked too but is not listed: it stays with its parent and is freed with it.
void DestroyQueued(Runtime::Impl& impl, const std::vector<Object*>& queue) {
    using Pass = A::DestroyPass;
    std::vector<GameObject*> dying;
    for (Object* o : queue) {
        // Already torn down along with an earlier entry, for example a child queued after its
        // parent.
        if (!o->lifeToken()->object) continue;
        auto* go = dynamic_cast<GameObject*>(o);
        // Components, and objects that nobody lists, have no place in the shared pass and are
        // handled at once.
        if (!go || !OwnerOf(go)) {
            DestroyNow(impl, o);
            continue;
        }
        Teardown(impl, go);
        dying.push_back(go);
    }
    if (dying.empty()) return;
    // Marked only after the last teardown, so no OnDestroy runs between the marking and the pass
    // over the lists.
    for (GameObject* go : dying) A::destroyPass(*go) = Pass::Listed;
    std::vector<std::vector<std::unique_ptr<GameObject>>*> owners;
    for (GameObject* go : dying) {
        auto* owner = OwnerOf(go);
        // Comparing with the last owner keeps the list short: a thousand queued roots of one scene
        // add a single entry. Sorting and unique then remove the repeats that were not neighbours.
        if (owner && (owners.empty() || owners.back() != owner)) owners.push_back(owner);
    }
    // std::less gives a total order even for pointers into unrelated storage, which the plain
    // operator does not promise.
    std::sort(owners.begin(), owners.end(), std::less<>());
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    for (auto* owner : owners) {
        // Keeps the survivors in order and closes the gaps in place: with X listed, [A, X, B]
        // becomes [A, B] plus an emptied tail that erase cuts off. Before the first gap an entry
        // is moved onto itself, which leaves a unique_ptr owning its object.
        auto keep = owner->begin();
        for (auto& entry : *owner) {
            if (A::destroyPass(*entry) == Pass::Listed) {
                A::destroyPass(*entry) = Pass::Taken;
                (void)entry.release();  // owned by the loop below from here
            } else {
                *keep++ = std::move(entry);
            }
        }
        owner->erase(keep, owner->end());
    }
    for (GameObject* go : dying) {
        A::parent(*go) = nullptr;
        if (A::destroyPass(*go) == Pass::Taken) {
            delete go;  // freed here, in queue order
        } else {
            A::destroyPass(*go) = Pass::None;  // not found where it was listed: left as it was
        }
    }
}

void DestroyNow(Runtime::Impl& impl, Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // Torn down earlier and held by no scene or parent: nothing is left to do.
        if (!go->lifeToken()->object && go->isMarkedForDestroy() && !go->scene() && !go->parent()) return;
        Teardown(impl, go);
        std::unique_ptr<GameObject> owned = Detach(go);
        // Freed here; a detached template with no owner is the caller's to free.
        owned.reset();
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        GameObject* go = c->gameObject();
        if (!go) return;
        if (c == go->transform()) {
            Log::Warning("Destroying a Transform is not allowed; destroy its GameObject instead");
            // Destroy has set the mark before queuing, so it is taken back and the Transform
            // carries on as a live component.
            A::markedForDestroy(*c) = false;
            return;
        }
        TeardownComponent(impl, c);
        // Searched after the teardown, since OnDisable or OnDestroy may have changed the list.
        auto& list = A::components(*go);
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == c) {
                list.erase(it);
                break;
            }
        }
    }
}

// The frame ----------------------------------------------------------------------------------------------

void RunStarts(Runtime::Impl& impl) {
    // Start may enable further behaviours, which land in a fresh queue. The loop goes on until
    // none are left, so they start in this same call.
    while (!impl.startQueue.empty()) {
        std::vector<Ref<Behaviour>> queue = std::move(impl.startQueue);
        impl.startQueue.clear();
        for (Ref<Behaviour>& ref : queue) {
            Behaviour* b = ref.get();
            if (!b) continue;
            // Cleared before the checks: a behaviour skipped because it is disabled can then be
            // queued again by Register when it is next enabled.
            A::startQueued(*b) = false;
            if (A::started(*b) || !A::enabledCalled(*b) || b->isMarkedForDestroy()) continue;
            A::started(*b) = true;
            b->Start();
        }
    }
}

void CompactLists(Runtime::Impl& impl) {
    impl.updateList.Compact([](Behaviour* b) -> int& { return A::updateSlot(*b); });
    impl.fixedList.Compact([](Behaviour* b) -> int& { return A::fixedSlot(*b); });
    impl.lateList.Compact([](Behaviour* b) -> int& { return A::lateSlot(*b); });
}

// Systems join lazily (the first scene load, the first catalog request), possibly while the list is walked.
std::vector<EngineSystem*> SystemsSnapshot(const Runtime::Impl& impl) { return impl.systems; }

}  // namespace

Runtime& Runtime::Get() {
    static Runtime runtime;
    return runtime;
}

ObjectHost& ObjectHost::Get() { return Runtime::Get(); }

Runtime::Runtime() : impl_(std::make_unique<Impl>()) { OpenStartScenes(*impl_); }

Runtime::~Runtime() = default;

// The pointer is not owned, and adding a system twice changes nothing. The stable sort keeps
// systems of equal order in the sequence they were added.
void Runtime::AddSystem(EngineSystem* system) {
    auto& s = impl_->systems;
    if (std::find(s.begin(), s.end(), system) != s.end()) return;
    s.push_back(system);
    std::stable_sort(s.begin(), s.end(), [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
}

void Runtime::RemoveSystem(EngineSystem* system) {
    auto& s = impl_->systems;
    s.erase(std::remove(s.begin(), s.end(), system), s.end());
}

void Runtime::SetSceneHooks(std::function<void(Scene*)> activated, std::function<void()> reset) {
    impl_->sceneActivated = std::move(activated);
    impl_->sceneReset = std::move(reset);
}

// Objects ------------------------------------------------------------------------------------------------

void Runtime::OnComponentAdded(Component* component) {
    GameObject* go = component->gameObject();
    // On an inactive object nothing happens yet; Propagate wakes the component when the object
    // becomes active.
    if (!go->activeInHierarchy() || !component->isBehaviour()) return;
    Activate(*impl_, static_cast<Behaviour*>(component));
}

void Runtime::OnActiveChanged(GameObject* object) { Propagate(*impl_, object, ParentActive(object)); }

// The new parent may be active where the old one was not, or the reverse, so the state is worked
// out again from the parent.
void Runtime::OnParentChanged(GameObject* object) { OnActiveChanged(object); }

void Runtime::OnEnabledChanged(Behaviour* b) {
    GameObject* go = b->gameObject();
    // On an inactive object the flag alone is enough, as Activate reads enabled() when the object
    // wakes.
    if (!go || !go->activeInHierarchy()) return;
    if (b->enabled()) {
        Activate(*impl_, b);
    } else {
        Deactivate(*impl_, b, false);
    }
}

GameObject* Runtime::AddRoot(std::unique_ptr<GameObject> object, Scene* scene) {
    if (!scene) scene = impl_->active;
    GameObject* raw = object.get();
    A::parent(*raw) = nullptr;
    SetSceneRecursive(raw, scene);
    // Listed before Propagate wakes it, so that its Awake already finds it among the scene's
    // roots. The raw pointer stays valid because only ownership moves.
    A::roots(*scene).push_back(std::move(object));
    Propagate(*impl_, raw, true);
    return raw;
}

std::unique_ptr<GameObject> Runtime::CloneDetached(const GameObject& original) { return CloneHierarchy(original); }

GameObject* Runtime::Instantiate(const GameObject& original, Transform* parent, const Vector3* position,
                                 const Quaternion* rotation) {
    if (original.isMarkedForDestroy() && !original.lifeToken()->object) return nullptr;
    std::unique_ptr<GameObject> copy = CloneHierarchy(original);
    A::name(*copy) = original.name() + "(Clone)";
    GameObject* raw = copy.get();
    if (parent) {
        GameObject* p = parent->gameObject();
        A::parent(*raw) = p;
        SetSceneRecursive(raw, p->scene());
        A::children(*p).push_back(std::move(copy));
    } else {
        SetSceneRecursive(raw, impl_->active);
        A::roots(*impl_->active).push_back(std::move(copy));
    }
    // Placed after being parented and before being woken, so that Awake and OnEnable see the final
    // position.
    if (position) raw->transform()->SetPosition(*position);
    if (rotation) raw->transform()->SetRotation(*rotation);
    // A copy put under a parent that belongs to no scene stays asleep.
    if (raw->scene()) Propagate(*impl_, raw, ParentActive(raw));
    return raw;
}

void Runtime::Destroy(Object* object, float delay) {
    if (!object || !object->lifeToken()->object) return;
    if (delay > 0.0f) {
        // A timed entry neither marks nor queues the object yet. With game time 10 and a delay of
        // 2 it joins the queue in the first frame whose time is at least 12.
        impl_->delayedDestroys.push_back({Ref<Object>(object), static_cast<double>(Time::time()) + delay});
        return;
    }
    if (object->isMarkedForDestroy()) return;
    // The mark also keeps out duplicates: a second Destroy of the same object returns above.
    A::markedForDestroy(*object) = true;
    impl_->destroyQueue.push_back(object);
}

void Runtime::DestroyImmediate(Object* object) {
    if (!object || !object->lifeToken()->object) return;
    auto& q = impl_->destroyQueue;
    // Dropped from the queue first, because the object is freed below and the queue would be left
    // with a dead pointer.
    q.erase(std::remove(q.begin(), q.end(), object), q.end());
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // Children queued earlier go with their parent.
        q.erase(std::remove_if(q.begin(), q.end(),
                               [go](Object* o) {
                                   auto* g = dynamic_cast<GameObject*>(o);
                                   auto* c = dynamic_cast<Component*>(o);
                                   if (c) g = c->gameObject();
                                   // Climbs from the queued object, or from the object of a queued
                                   // component, and matches when go is met on the way up.
                                   for (; g; g = g->parent()) {
                                       if (g == go) return true;
                                   }
                                   return false;
                               }),
                q.end());
        if (!go->scene() && !go->parent()) {
            // A detached object is owned by whoever made it; only its lifecycle ends here.
            Teardown(*impl_, go);
            return;
        }
    }
    DestroyNow(*impl_, object);
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->parent()) root = root->parent();
    // The whole tree moves with its root. Propagate is not called, so the active state stays as it
    // was and no callback runs.
    Scene* keep = impl_->scenes[0].get();
    if (root->scene() == keep || !root->scene()) return;
    std::unique_ptr<GameObject> owned = Detach(root);
    if (!owned) return;
    SetSceneRecursive(root, keep);
    A::roots(*keep).push_back(std::move(owned));
}

// Scenes -------------------------------------------------------------------------------------------------

Scene* Runtime::activeScene() { return impl_->active; }
Scene* Runtime::dontDestroyOnLoadScene() { return impl_->scenes[0].get(); }

std::vector<Scene*> Runtime::scenes() {
    std::vector<Scene*> out;
    for (auto& s : impl_->scenes) out.push_back(s.get());
    return out;
}

Scene* Runtime::CreateEmptyScene(const std::string& name) { return ActivateScene(name, "", {}); }

Scene* Runtime::ActivateScene(const std::string& name, const std::string& path,
                              std::vector<std::unique_ptr<GameObject>> roots) {
    Impl& impl = *impl_;
    // Unload the old active scene: every object goes through OnDisable and OnDestroy first.
    if (impl.active) {
        Scene* old = impl.active;
        // The whole scene is torn down before anything is freed, so an OnDestroy can still reach
        // objects in other trees.
        for (auto& root : A::roots(*old)) Teardown(impl, root.get());
        auto& q = impl.destroyQueue;
        // Has to happen while the objects are still in memory, since the test reads the token
        // through the raw pointer.
        q.erase(std::remove_if(q.begin(), q.end(), [](Object* o) { return !o->lifeToken()->object; }), q.end());
        A::loaded(*old) = false;
        std::vector<std::unique_ptr<GameObject>> dying = std::move(A::roots(*old));
        A::roots(*old).clear();
        dying.clear();
        impl.scenes.erase(std::remove_if(impl.scenes.begin() + 1, impl.scenes.end(),
                                         [old](const std::unique_ptr<Scene>& s) { return s.get() == old; }),
                          impl.scenes.end());
        impl.active = nullptr;
    }
    Scene* raw = MakeScene(impl, name, path);
    impl.active = raw;
    for (auto& root : roots) {
        A::parent(*root) = nullptr;
        SetSceneRecursive(root.get(), raw);
    }
    // Roots go in first, then wake, so that Awake can find any object of the scene.
    std::vector<GameObject*> order;
    for (auto& root : roots) {
        order.push_back(root.get());
        A::roots(*raw).push_back(std::move(root));
    }
    for (GameObject* go : order) {
        if (go->lifeToken()->object) Propagate(impl, go, true);
    }
    Trace::Write("scene", {{"name", name}});
    // Called once the roots have been woken, so the hook sees a scene whose Awake and OnEnable
    // calls are done.
    if (impl.sceneActivated) impl.sceneActivated(raw);
    return raw;
}

// Routines -----------------------------------------------------------------------------------------------

RoutineHandle Runtime::StartRoutine(Behaviour* owner, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("StartRoutine: " + (owner && owner->gameObject() ? owner->gameObject()->path() : std::string("?")) +
                     " is inactive; the routine does not start");
        return {};
    }
    std::shared_ptr<RoutineState> state = impl_->routines.Add(std::move(routine), owner, owner->lifeToken());
    // The owner holds the state weakly; the scheduler's list keeps it, and with it the coroutine
    // frame, between frames.
    A::routines(*owner).push_back(state);
    RoutineScheduler::RunToFirstWait(*state);
    return RoutineHandle{state};
}

void Runtime::StopRoutine(const RoutineHandle& handle) {
    // Only sets a flag: a routine that stops itself still runs on to its next wait, and the
    // scheduler drops it at the end of a later Resume.
    if (handle.state) handle.state->stopped = true;
}

void Runtime::StopAllRoutines(Behaviour* owner) {
    for (auto& weak : A::routines(*owner)) {
        if (auto s = weak.lock()) s->stopped = true;
    }
    A::routines(*owner).clear();
}

size_t Runtime::liveRoutineCount() const { return impl_->routines.liveCount(); }

// The frame ----------------------------------------------------------------------------------------------

void Runtime::AtEndOfFrame(std::function<void()> work) { impl_->endOfFrameWork.push_back(std::move(work)); }

size_t Runtime::updateListSize() const { return impl_->updateList.live(); }

double Runtime::fixedAccumulator() const { return impl_->fixedAccumulator; }
void Runtime::SetFixedAccumulator(double seconds) { impl_->fixedAccumulator = seconds; }

void Runtime::RunFrame(float unscaledDeltaTime) {
    Impl& impl = *impl_;
    inFrame_ = true;
    impl.routines.SetInFrame(true);
    // Comes before anything reads the clock, as the fixed steps and the waits below depend on this
    // frame's time.
    Time::Driver::BeginFrame(unscaledDeltaTime);

    // Fixed steps from the accumulated scaled time.
    const double fixedStep = Time::fixedDeltaTime();
    impl.fixedAccumulator += Time::deltaTime();
    int steps = 0;
    // With a step of 0.02 and 0.05 in the accumulator, two steps run and 0.01 is carried over. The
    // small tolerance stops rounding in the sum from delaying a step by a frame.
    while (impl.fixedAccumulator + 1e-7 >= fixedStep && steps < 10) {
        impl.fixedAccumulator -= fixedStep;
        ++steps;
        // Inside the loop, so that a behaviour enabled in one step has its Start before the
        // FixedUpdate of the next.
        RunStarts(impl);
        Time::Driver::BeginFixedStep();
        impl.fixedList.Walk([](Behaviour* b) {
            if (b->hasStarted()) b->FixedUpdate();
        });
        CompactLists(impl);
        for (EngineSystem* s : SystemsSnapshot(impl)) s->FixedStep(static_cast<float>(fixedStep));
        impl.routines.Resume(RoutineState::Wait::FixedUpdate);
        Time::Driver::EndFixedStep();
    }
    // With 0.5 accumulated and a step of 0.02, ten steps use up 0.2 and the remaining 0.3 is
    // thrown away.
    if (steps == 10) impl.fixedAccumulator = 0.0;  // too far behind: drop the backlog instead of spiralling

    RunStarts(impl);
    impl.updateList.Walk([](Behaviour* b) {
        if (b->hasStarted()) b->Update();
    });
    CompactLists(impl);

    impl.routines.Resume(RoutineState::Wait::Seconds);

    impl.lateList.Walk([](Behaviour* b) {
        // A behaviour enabled during Update or by a routine is on this list already but has had no
        // Start; it is passed over until the next frame's RunStarts.
        if (b->hasStarted()) b->LateUpdate();
    });
    CompactLists(impl);

    for (EngineSystem* s : SystemsSnapshot(impl)) s->Render();

    impl.routines.Resume(RoutineState::Wait::EndOfFrame);

    // Timed destroys that are due join the queue.
    {
        auto& d = impl.delayedDestroys;
        std::vector<Object*> due;
        for (auto& entry : d) {
            if (entry.object && Time::time() >= entry.at) due.push_back(entry.object.get());
        }
        d.erase(std::remove_if(d.begin(), d.end(),
                               [](const Impl::Delayed& e) { return !e.object || Time::time() >= e.at; }),
                d.end());
        // An object with two due entries is queued once, since the second call finds it marked.
        for (Object* o : due) Destroy(o, 0.0f);
    }
    // An OnDestroy may destroy more objects; those are handled in the same frame, round after
    // round, until the queue stays empty.
    while (!impl.destroyQueue.empty()) {
        std::vector<Object*> queue = std::move(impl.destroyQueue);
        impl.destroyQueue.clear();
        DestroyQueued(impl, queue);
    }
    CompactLists(impl);

    // Work added by work also runs in this frame, so a function that adds itself again each time
    // would keep the frame from ending.
    while (!impl.endOfFrameWork.empty()) {
        auto work = std::move(impl.endOfFrameWork);
        impl.endOfFrameWork.clear();
        for (auto& w : work) w();
    }
    for (EngineSystem* s : SystemsSnapshot(impl)) s->EndFrame();

    Time::Driver::EndFrame();
    inFrame_ = false;
    impl.routines.SetInFrame(false);
}

void Runtime::Reset() {
    Impl& impl = *impl_;
    for (auto& scene : impl.scenes) {
        for (auto& root : A::roots(*scene)) Teardown(impl, root.get());
    }
    // Frees the coroutine frames while the objects they may refer to are still in memory; the
    // roots are released on the next line.
    impl.routines.Clear();
    for (auto& scene : impl.scenes) A::roots(*scene).clear();
    impl.scenes.clear();
    OpenStartScenes(impl);
    impl.updateList.Clear();
    impl.fixedList.Clear();
    impl.lateList.Clear();
    impl.startQueue.clear();
    impl.destroyQueue.clear();
    impl.delayedDestroys.clear();
    impl.endOfFrameWork.clear();
    impl.fixedAccumulator = 0.0;
    // A copy, so that OnReset may add or remove systems during the walk. Systems stay registered
    // through a reset and are called once the fresh start scenes exist.
    auto systems = impl.systems;
    for (EngineSystem* s : systems) s->OnReset();
    if (impl.sceneReset) impl.sceneReset();
    Time::Driver::Reset();
}

// Free helpers -------------------------------------------------------------------------------------------

void Destroy(Object* object, float delay) { Runtime::Get().Destroy(object, delay); }
void DestroyImmediate(Object* object) { Runtime::Get().DestroyImmediate(object); }
void DontDestroyOnLoad(GameObject* object) { Runtime::Get().DontDestroyOnLoad(object); }

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    // Null position and rotation mean that neither is set on the copy.
    return Runtime::Get().Instantiate(*original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!original) return nullptr;
    return Runtime::Get().Instantiate(*original, parent, &position, &rotation);
}

}  // namespace engine
