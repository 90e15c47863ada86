#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/routine/RoutineState.h"
#include "engine/runtime/AsyncOperation.h"
#include "engine/runtime/EngineSystem.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {

// A loop list that tolerates additions and removals while it is being walked: removals leave a hole that is
// compacted after the walk, additions go to the end and are not visited by a walk already under way.
class BehaviourList {
public:
    void Add(Behaviour* b, int& slot) {
        slot = static_cast<int>(items_.size());
        items_.push_back(b);
        ++live_;
    }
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
            Behaviour* b = items_[i];
            if (b) call(b);
        }
    }
    template <class SlotOf>
    void Compact(SlotOf slotOf) {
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
    std::vector<Ref<Behaviour>> startQueue;

    std::vector<Object*> destroyQueue;
    struct Delayed {
        Ref<Object> object;
        double at;
    };
    std::vector<Delayed> delayedDestroys;

    std::vector<std::shared_ptr<RoutineState>> routines;
    std::vector<std::function<void()>> endOfFrameWork;
    std::vector<EngineSystem*> systems;

    double fixedAccumulator = 0.0;
    bool inUpdateWalk = false;
};

Runtime& Runtime::Get() {
    static Runtime runtime;
    return runtime;
}

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {
    impl_->scenes.push_back(std::make_unique<Scene>("DontDestroyOnLoad", ""));
    impl_->scenes.push_back(std::make_unique<Scene>("Untitled", ""));
    impl_->scenes[0]->handle_ = impl_->nextSceneHandle++;
    impl_->scenes[1]->handle_ = impl_->nextSceneHandle++;
    impl_->active = impl_->scenes[1].get();
}

Runtime::~Runtime() = default;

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

// Lifecycle ----------------------------------------------------------------------------------------------

// Friend helpers live as static functions of a local struct so that they can touch private state.
struct LifecycleOps {
    static void Register(Runtime::Impl& impl, Behaviour* b) {
        uint32_t flags = b->callbackFlags_;
        if ((flags & kHasUpdate) && b->updateSlot_ < 0) impl.updateList.Add(b, b->updateSlot_);
        if ((flags & kHasFixedUpdate) && b->fixedSlot_ < 0) impl.fixedList.Add(b, b->fixedSlot_);
        if ((flags & kHasLateUpdate) && b->lateSlot_ < 0) impl.lateList.Add(b, b->lateSlot_);
        if (!b->started_ && !b->startQueued_) {
            b->startQueued_ = true;
            impl.startQueue.emplace_back(b);
        }
    }
    static void Unregister(Runtime::Impl& impl, Behaviour* b) {
        impl.updateList.Remove(b->updateSlot_);
        impl.fixedList.Remove(b->fixedSlot_);
        impl.lateList.Remove(b->lateSlot_);
    }

    // Awake (once), then OnEnable when the behaviour is enabled in an active object.
    static void Activate(Runtime::Impl& impl, Behaviour* b) {
        GameObject* go = b->gameObject();
        if (b->isMarkedForDestroy()) return;
        if (!Application::isPlaying() && !b->runsInEditMode()) return;  // edit time: see EditMode.h
        if (!b->awoken_) {
            b->awoken_ = true;
            Ref<Behaviour> alive(b);
            b->Awake();
            if (!alive || !go->activeInHierarchy_) return;
        }
        if (b->enabled_ && go->activeInHierarchy_ && !b->enabledCalled_) {
            b->enabledCalled_ = true;
            Register(impl, b);
            b->OnEnable();
        }
    }

    static void Deactivate(Runtime::Impl& impl, Behaviour* b, bool objectDeactivated) {
        if (b->enabledCalled_) {
            b->enabledCalled_ = false;
            Unregister(impl, b);
            b->OnDisable();
        }
        if (objectDeactivated) Runtime::Get().StopAllRoutines(b);
    }

    static void Propagate(Runtime::Impl& impl, GameObject* go, bool parentActive) {
        bool now = go->scene_ != nullptr && go->activeSelf_ && parentActive;
        if (now == go->activeInHierarchy_) return;
        go->activeInHierarchy_ = now;
        // Index loops: a call may add components or children.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (!c->isBehaviour()) continue;
            auto* b = static_cast<Behaviour*>(c);
            if (now) {
                if (go->activeInHierarchy_) Activate(impl, b);
            } else {
                Deactivate(impl, b, true);
            }
        }
        for (size_t i = 0; i < go->children_.size(); ++i) {
            Propagate(impl, go->children_[i].get(), go->activeInHierarchy_);
        }
    }

    static void SetSceneRecursive(GameObject* go, Scene* scene) {
        go->scene_ = scene;
        for (auto& child : go->children_) SetSceneRecursive(child.get(), scene);
    }

    static bool ParentActive(GameObject* go) { return go->parent_ ? go->parent_->activeInHierarchy_ : true; }

    // OnDisable and OnDestroy for a whole hierarchy, children first, then the tokens are cut.
    static void Teardown(Runtime::Impl& impl, GameObject* go) {
        for (size_t i = 0; i < go->children_.size(); ++i) Teardown(impl, go->children_[i].get());
        for (size_t i = go->components_.size(); i-- > 0;) {
            if (i >= go->components_.size()) continue;
            TeardownComponent(impl, go->components_[i].get());
        }
        go->activeInHierarchy_ = false;
        go->markedForDestroy_ = true;
        go->ReleaseToken();
    }

    static void TeardownComponent(Runtime::Impl& impl, Component* c) {
        c->markedForDestroy_ = true;
        if (c->isBehaviour()) {
            auto* b = static_cast<Behaviour*>(c);
            Deactivate(impl, b, true);
            if (b->awoken_ && !b->destroyCalled_) {
                b->destroyCalled_ = true;
                b->OnDestroy();
            }
            Unregister(impl, b);
        }
        c->ReleaseToken();
    }

    static std::unique_ptr<GameObject> Detach(Runtime::Impl& impl, GameObject* go) {
        std::vector<std::unique_ptr<GameObject>>* owner = nullptr;
        if (go->parent_) {
            owner = &go->parent_->children_;
        } else if (go->scene_) {
            owner = &go->scene_->roots_;
        } else {
            (void)impl;
            return nullptr;
        }
        for (auto it = owner->begin(); it != owner->end(); ++it) {
            if (it->get() == go) {
                std::unique_ptr<GameObject> out = std::move(*it);
                owner->erase(it);
                go->parent_ = nullptr;
                return out;
            }
        }
        return nullptr;
    }

    static void DestroyNow(Runtime::Impl& impl, Object* object) {
        if (auto* go = dynamic_cast<GameObject*>(object)) {
            if (!go->lifeToken()->object && go->markedForDestroy_ && !go->scene_ && !go->parent_) return;
            Teardown(impl, go);
            std::unique_ptr<GameObject> owned = Detach(impl, go);
            // Freed here; a detached template with no owner is the caller's to free.
            owned.reset();
            return;
        }
        if (auto* c = dynamic_cast<Component*>(object)) {
            GameObject* go = c->gameObject();
            if (!go) return;
            if (c == go->transform_) {
                Log::Warning("Destroying a Transform is not allowed; destroy its GameObject instead");
                c->markedForDestroy_ = false;
                return;
            }
            TeardownComponent(impl, c);
            auto& list = go->components_;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->get() == c) {
                    list.erase(it);
                    break;
                }
            }
        }
    }
};

void Runtime::OnComponentAdded(Component* component) {
    GameObject* go = component->gameObject();
    if (!go->activeInHierarchy_ || !component->isBehaviour()) return;
    LifecycleOps::Activate(*impl_, static_cast<Behaviour*>(component));
}

void Runtime::OnActiveChanged(GameObject* object) {
    LifecycleOps::Propagate(*impl_, object, LifecycleOps::ParentActive(object));
}

void Runtime::OnParentChanged(GameObject* object) { OnActiveChanged(object); }

void Runtime::OnEnabledChanged(Behaviour* b) {
    GameObject* go = b->gameObject();
    if (!go || !go->activeInHierarchy_) return;
    if (b->enabled_) {
        LifecycleOps::Activate(*impl_, b);
    } else {
        LifecycleOps::Deactivate(*impl_, b, false);
    }
}

GameObject* Runtime::AddRoot(std::unique_ptr<GameObject> object, Scene* scene) {
    if (!scene) scene = impl_->active;
    GameObject* raw = object.get();
    raw->parent_ = nullptr;
    LifecycleOps::SetSceneRecursive(raw, scene);
    scene->roots_.push_back(std::move(object));
    LifecycleOps::Propagate(*impl_, raw, true);
    return raw;
}

namespace {

void CopyComponentFields(const Component& from, Component& to) {
    const TypeInfo* type = from.type();
    if (!type) return;
    for (const FieldInfo& field : type->fields) {
        void* dst = field.address(static_cast<Object*>(&to));
        const void* src = field.address(const_cast<Object*>(static_cast<const Object*>(&from)));
        field.ops->copy(dst, src);
    }
}

void RemapFields(Component& component, const RemapContext& remap) {
    const TypeInfo* type = component.type();
    if (!type) return;
    for (const FieldInfo& field : type->fields) {
        if (field.ops->remap) field.ops->remap(field.address(static_cast<Object*>(&component)), remap);
    }
}

void RemapTree(GameObject& go, const RemapContext& remap) {
    for (auto& c : go.components()) RemapFields(*c, remap);
    for (auto& child : go.children()) RemapTree(*child, remap);
}

}  // namespace

struct CloneOps {
    static std::unique_ptr<GameObject> CloneTree(const GameObject& src, RemapContext& remap) {
        auto copy = std::make_unique<GameObject>(src.name_);
        copy->tag_ = src.tag_;
        copy->layer_ = src.layer_;
        copy->activeSelf_ = src.activeSelf_;
        remap.map[&src] = copy.get();
        for (size_t i = 0; i < src.components_.size(); ++i) {
            const Component* c = src.components_[i].get();
            if (i == 0) {
                // The transform: same type (plain or rect), same local pose and fields.
                Transform* t = copy->transform_;
                const TypeInfo* ttype = c->type();
                if (ttype && ttype->typeIndex != std::type_index(typeid(Transform)) && ttype->create) {
                    copy->AddComponent(*ttype);  // replaces the plain transform
                    t = copy->transform_;
                }
                t->CopyLocalFrom(*static_cast<const Transform*>(c));
                CopyComponentFields(*c, *t);
                remap.map[c] = t;
                continue;
            }
            const TypeInfo* type = c->type();
            if (!type || !type->create) {
                Log::Error("Instantiate: " + src.path() + " has a component of an unregistered type; it is not copied");
                continue;
            }
            Component* made = copy->AddComponent(*type);
            if (!made) continue;
            CopyComponentFields(*c, *made);
            if (c->isBehaviour()) static_cast<Behaviour*>(made)->enabled_ = static_cast<const Behaviour*>(c)->enabled_;
            remap.map[c] = made;
        }
        for (const auto& child : src.children_) {
            auto childCopy = CloneTree(*child, remap);
            childCopy->parent_ = copy.get();
            copy->children_.push_back(std::move(childCopy));
        }
        return copy;
    }
};

std::unique_ptr<GameObject> Runtime::CloneDetached(const GameObject& original) {
    RemapContext remap;
    auto copy = CloneOps::CloneTree(original, remap);
    RemapTree(*copy, remap);
    return copy;
}

GameObject* Runtime::Instantiate(const GameObject& original, Transform* parent, const Vector3* position,
                                 const Quaternion* rotation) {
    if (original.isMarkedForDestroy() && !original.lifeToken()->object) return nullptr;
    std::unique_ptr<GameObject> copy = CloneDetached(original);
    copy->name_ = original.name_ + "(Clone)";
    GameObject* raw = copy.get();
    if (parent) {
        GameObject* p = parent->gameObject();
        raw->parent_ = p;
        LifecycleOps::SetSceneRecursive(raw, p->scene_);
        p->children_.push_back(std::move(copy));
    } else {
        LifecycleOps::SetSceneRecursive(raw, impl_->active);
        impl_->active->roots_.push_back(std::move(copy));
    }
    if (position) raw->transform_->SetPosition(*position);
    if (rotation) raw->transform_->SetRotation(*rotation);
    if (raw->scene_) LifecycleOps::Propagate(*impl_, raw, LifecycleOps::ParentActive(raw));
    return raw;
}

void Runtime::Destroy(Object* object, float delay) {
    if (!object || !object->lifeToken()->object) return;
    if (delay > 0.0f) {
        impl_->delayedDestroys.push_back({Ref<Object>(object), static_cast<double>(Time::time()) + delay});
        return;
    }
    if (object->markedForDestroy_) return;
    object->markedForDestroy_ = true;
    impl_->destroyQueue.push_back(object);
}

void Runtime::DestroyImmediate(Object* object) {
    if (!object || !object->lifeToken()->object) return;
    auto& q = impl_->destroyQueue;
    q.erase(std::remove(q.begin(), q.end(), object), q.end());
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // Children queued earlier go with their parent.
        q.erase(std::remove_if(q.begin(), q.end(),
                               [go](Object* o) {
                                   auto* g = dynamic_cast<GameObject*>(o);
                                   auto* c = dynamic_cast<Component*>(o);
                                   if (c) g = c->gameObject();
                                   for (; g; g = g->parent()) {
                                       if (g == go) return true;
                                   }
                                   return false;
                               }),
                q.end());
        if (!go->scene_ && !go->parent_) {
            // A detached object is owned by whoever made it; only its lifecycle ends here.
            LifecycleOps::Teardown(*impl_, go);
            return;
        }
    }
    LifecycleOps::DestroyNow(*impl_, object);
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    Scene* keep = impl_->scenes[0].get();
    if (root->scene_ == keep || !root->scene_) return;
    std::unique_ptr<GameObject> owned = LifecycleOps::Detach(*impl_, root);
    if (!owned) return;
    LifecycleOps::SetSceneRecursive(root, keep);
    keep->roots_.push_back(std::move(owned));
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
        for (auto& root : old->roots_) LifecycleOps::Teardown(impl, root.get());
        auto& q = impl.destroyQueue;
        q.erase(std::remove_if(q.begin(), q.end(), [](Object* o) { return !o->lifeToken()->object; }), q.end());
        old->loaded_ = false;
        std::vector<std::unique_ptr<GameObject>> dying = std::move(old->roots_);
        old->roots_.clear();
        dying.clear();
        impl.scenes.erase(std::remove_if(impl.scenes.begin() + 1, impl.scenes.end(),
                                         [old](const std::unique_ptr<Scene>& s) { return s.get() == old; }),
                          impl.scenes.end());
        impl.active = nullptr;
    }
    auto scene = std::make_unique<Scene>(name, path);
    scene->handle_ = impl.nextSceneHandle++;
    Scene* raw = scene.get();
    impl.scenes.push_back(std::move(scene));
    impl.active = raw;
    for (auto& root : roots) {
        root->parent_ = nullptr;
        LifecycleOps::SetSceneRecursive(root.get(), raw);
    }
    // Roots go in first, then wake, so that Awake can find any object of the scene.
    std::vector<GameObject*> order;
    for (auto& root : roots) {
        order.push_back(root.get());
        raw->roots_.push_back(std::move(root));
    }
    for (GameObject* go : order) {
        if (go->lifeToken()->object) LifecycleOps::Propagate(impl, go, true);
    }
    Trace::Write("scene", {{"name", name}});
    SceneManager::NotifySceneLoaded(raw);
    return raw;
}

// Routines -----------------------------------------------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation && p.state && !p.state->stopped) {
        p.state->current = p.continuation;
        return p.continuation;
    }
    if (p.state) p.state->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine stopped on an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine stopped on an exception");
    }
    if (state) state->stopped = true;
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
    RoutineState* state = caller.promise().state;
    handle_.promise().state = state;
    handle_.promise().continuation = caller;
    if (state) state->current = handle_;
    return handle_;
}

RoutineHandle::operator bool() const { return running(); }
bool RoutineHandle::running() const { return state && !state->finished && !state->stopped; }

namespace {
RoutineState* StateOf(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    s->current = h;
    return s;
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::Seconds;
    s->resumeAt = static_cast<double>(Time::time()) + seconds;
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::Realtime;
    s->resumeAt = static_cast<double>(Time::unscaledTime()) + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::NextFrame;
    // Outside a frame the counter already names the frame to come, which is "next" for this wait.
    s->frameQueued = Runtime::Get().inFrame() ? Time::frameCount() : Time::frameCount() - 1;
}
void EndOfFrame::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::EndOfFrame;
    s->frameQueued = Time::frameCount();
}
void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
    StateOf(h)->wait = RoutineState::Wait::FixedUpdate;
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::Until;
    s->predicate = predicate;
}
void WaitWhile::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::While;
    s->predicate = predicate;
}
bool WaitForTask::await_ready() const { return !task || task->isDone(); }
void WaitForTask::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = RoutineState::Wait::Task;
    s->task = task;
}

RoutineHandle Runtime::StartRoutine(Behaviour* owner, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("StartRoutine: " + (owner && owner->gameObject() ? owner->gameObject()->path() : std::string("?")) +
                     " is inactive; the routine does not start");
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->root = routine.release();
    state->root.promise().state = state.get();
    state->current = state->root;
    state->owner.Reset(owner);
    state->ownerRaw = owner;
    owner->routines_.push_back(state);
    impl_->routines.push_back(state);
    state->current.resume();
    return RoutineHandle{state};
}

void Runtime::StopRoutine(const RoutineHandle& handle) {
    if (handle.state) handle.state->stopped = true;
}

void Runtime::StopAllRoutines(Behaviour* owner) {
    for (auto& weak : owner->routines_) {
        if (auto s = weak.lock()) s->stopped = true;
    }
    owner->routines_.clear();
}

size_t Runtime::liveRoutineCount() const {
    size_t n = 0;
    for (auto& s : impl_->routines) n += (!s->finished && !s->stopped) ? 1 : 0;
    return n;
}

namespace {

bool Due(RoutineState& s, RoutineState::Wait phase) {
    using W = RoutineState::Wait;
    switch (s.wait) {
        case W::Seconds: return phase == W::Seconds && Time::time() >= s.resumeAt - 1e-6;
        case W::Realtime: return phase == W::Seconds && Time::unscaledTime() >= s.resumeAt - 1e-6;
        case W::NextFrame: return phase == W::Seconds && s.frameQueued < Time::frameCount();
        case W::Until: return phase == W::Seconds && s.predicate();
        case W::While: return phase == W::Seconds && !s.predicate();
        case W::Task: return phase == W::Seconds && (!s.task || s.task->isDone());
        case W::EndOfFrame: return phase == W::EndOfFrame;
        case W::FixedUpdate: return phase == W::FixedUpdate;
        case W::None: return false;
    }
    return false;
}

// Resumes every routine whose wait is over in this phase, then drops the finished and stopped ones.
void ResumeRoutines(Runtime::Impl& impl, RoutineState::Wait phase) {
    const size_t n = impl.routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = impl.routines[i].get();
        if (s->finished || s->stopped) continue;
        if (!s->owner) {
            s->stopped = true;
            continue;
        }
        if (!Due(*s, phase)) continue;
        s->wait = RoutineState::Wait::None;
        s->predicate = nullptr;
        s->task.reset();
        std::shared_ptr<RoutineState> keep = impl.routines[i];
        s->current.resume();
    }
    auto& r = impl.routines;
    r.erase(std::remove_if(r.begin(), r.end(), [](const std::shared_ptr<RoutineState>& s) {
                return s->finished || s->stopped;
            }),
            r.end());
}

}  // namespace

// The frame ----------------------------------------------------------------------------------------------

void Runtime::AtEndOfFrame(std::function<void()> work) { impl_->endOfFrameWork.push_back(std::move(work)); }

size_t Runtime::updateListSize() const { return impl_->updateList.live(); }


namespace {
// Systems join lazily (the first scene load, the first catalog request), possibly while the list is walked.
std::vector<EngineSystem*> SystemsSnapshot(const Runtime::Impl& impl) { return impl.systems; }
}  // namespace

struct FrameOps {
    static void RunStarts(Runtime::Impl& impl) {
        while (!impl.startQueue.empty()) {
            std::vector<Ref<Behaviour>> queue = std::move(impl.startQueue);
            impl.startQueue.clear();
            for (Ref<Behaviour>& ref : queue) {
                Behaviour* b = ref.get();
                if (!b) continue;
                b->startQueued_ = false;
                if (b->started_ || !b->enabledCalled_ || b->isMarkedForDestroy()) continue;
                b->started_ = true;
                b->Start();
            }
        }
    }
    static void CompactLists(Runtime::Impl& impl) {
        impl.updateList.Compact([](Behaviour* b) -> int& { return b->updateSlot_; });
        impl.fixedList.Compact([](Behaviour* b) -> int& { return b->fixedSlot_; });
        impl.lateList.Compact([](Behaviour* b) -> int& { return b->lateSlot_; });
    }
    static bool Started(Behaviour* b) { return b->started_; }
};

void Runtime::RunFrame(float unscaledDeltaTime) {
    Impl& impl = *impl_;
    inFrame_ = true;
    Time::Driver::BeginFrame(unscaledDeltaTime);

    // Fixed steps from the accumulated scaled time.
    const double fixedStep = Time::fixedDeltaTime();
    impl.fixedAccumulator += Time::deltaTime();
    int steps = 0;
    while (impl.fixedAccumulator + 1e-7 >= fixedStep && steps < 10) {
        impl.fixedAccumulator -= fixedStep;
        ++steps;
        FrameOps::RunStarts(impl);
        Time::Driver::BeginFixedStep();
        impl.fixedList.Walk([](Behaviour* b) {
            if (FrameOps::Started(b)) b->FixedUpdate();
        });
        FrameOps::CompactLists(impl);
        for (EngineSystem* s : SystemsSnapshot(impl)) s->FixedStep(static_cast<float>(fixedStep));
        ResumeRoutines(impl, RoutineState::Wait::FixedUpdate);
        Time::Driver::EndFixedStep();
    }
    if (steps == 10) impl.fixedAccumulator = 0.0;  // too far behind: drop the backlog instead of spiralling

    FrameOps::RunStarts(impl);
    impl.updateList.Walk([](Behaviour* b) {
        if (FrameOps::Started(b)) b->Update();
    });
    FrameOps::CompactLists(impl);

    ResumeRoutines(impl, RoutineState::Wait::Seconds);

    impl.lateList.Walk([](Behaviour* b) {
        if (FrameOps::Started(b)) b->LateUpdate();
    });
    FrameOps::CompactLists(impl);

    for (EngineSystem* s : SystemsSnapshot(impl)) s->Render();

    ResumeRoutines(impl, RoutineState::Wait::EndOfFrame);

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
        for (Object* o : due) Destroy(o, 0.0f);
    }
    while (!impl.destroyQueue.empty()) {
        std::vector<Object*> queue = std::move(impl.destroyQueue);
        impl.destroyQueue.clear();
        for (Object* o : queue) {
            if (o->lifeToken()->object) LifecycleOps::DestroyNow(impl, o);
        }
    }
    FrameOps::CompactLists(impl);

    while (!impl.endOfFrameWork.empty()) {
        auto work = std::move(impl.endOfFrameWork);
        impl.endOfFrameWork.clear();
        for (auto& w : work) w();
    }
    for (EngineSystem* s : SystemsSnapshot(impl)) s->EndFrame();

    Time::Driver::EndFrame();
    inFrame_ = false;
}

void Runtime::Reset() {
    Impl& impl = *impl_;
    for (auto& scene : impl.scenes) {
        for (auto& root : scene->roots_) LifecycleOps::Teardown(impl, root.get());
    }
    impl.routines.clear();
    for (auto& scene : impl.scenes) scene->roots_.clear();
    impl.scenes.clear();
    impl.scenes.push_back(std::make_unique<Scene>("DontDestroyOnLoad", ""));
    impl.scenes.push_back(std::make_unique<Scene>("Untitled", ""));
    impl.scenes[0]->handle_ = impl.nextSceneHandle++;
    impl.scenes[1]->handle_ = impl.nextSceneHandle++;
    impl.active = impl.scenes[1].get();
    impl.updateList.Clear();
    impl.fixedList.Clear();
    impl.lateList.Clear();
    impl.startQueue.clear();
    impl.destroyQueue.clear();
    impl.delayedDestroys.clear();
    impl.endOfFrameWork.clear();
    impl.fixedAccumulator = 0.0;
    auto systems = impl.systems;
    for (EngineSystem* s : systems) s->OnReset();
    SceneManager::ResetState();
    Time::Driver::Reset();
}

// Free helpers -------------------------------------------------------------------------------------------

void Destroy(Object* object, float delay) { Runtime::Get().Destroy(object, delay); }
void DestroyImmediate(Object* object) { Runtime::Get().DestroyImmediate(object); }
void DontDestroyOnLoad(GameObject* object) { Runtime::Get().DontDestroyOnLoad(object); }

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    return Runtime::Get().Instantiate(*original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!original) return nullptr;
    return Runtime::Get().Instantiate(*original, parent, &position, &rotation);
}

namespace {
void Visit(GameObject* g, const std::function<void(GameObject*)>& visit, bool includeInactive) {
    if (!includeInactive && !g->activeInHierarchy()) return;
    if (!g->lifeToken()->object) return;
    visit(g);
    for (size_t i = 0; i < g->children().size(); ++i) Visit(g->children()[i].get(), visit, includeInactive);
}
}  // namespace

void ForEachGameObject(const std::function<void(GameObject*)>& visit, bool includeInactive) {
    for (Scene* scene : Runtime::Get().scenes()) {
        for (size_t i = 0; i < scene->roots().size(); ++i) Visit(scene->roots()[i].get(), visit, includeInactive);
    }
}

}  // namespace engine
