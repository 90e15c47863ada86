/*
 * Plays a controller's state machine on one game object and writes the resulting pose to bound
 * properties. Advance is the per-frame path: it rebuilds instance data if the controller changed,
 * binds curves to channels, steps each layer through transitions, events and behaviour callbacks,
 * then samples and applies. Callbacks may call Play, swap the controller, or disable or destroy
 * the animator. State changes are therefore stored before a callback runs, and the life token,
 * build counter or layer generation is checked after it.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ViewCulling.h"
#include "engine/object/GameObject.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {
// Bounds the work of one evaluation however large the step: states passed through, and loop passes whose
// events fire.
constexpr int kMaxStatesPerStep = 8;
constexpr double kMaxPassesPerStep = 64.0;
// A resting pose may differ from the true one by what the animation moves; renderers this close to a view
// (a share of its larger side) count as seen.
constexpr float kCullMargin = 0.5f;
}  // namespace

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller_)
        .Field("updateMode", &Animator::updateMode)
        .Field("speed", &Animator::speed)
        .Field("cullingMode", &Animator::cullingMode);
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    // Passing the controller already in use leaves its layers running, as EnsureBuilt rebuilds
    // only when the pointer differs.
    EnsureBuilt();
}

std::string Animator::Label() const { return gameObject() ? gameObject()->path() : std::string("?"); }

// Setup -------------------------------------------------------------------------------------------------

bool Animator::EnsureBuilt() {
    // controller_ is also a reflected field and need not be set through SetController, so a change
    // is detected by comparing pointers.
    if (controller_ != builtFor_) Build();
    return controller_ != nullptr;
}

void Animator::Build() {
    // Makes every guard taken before this point fail, which stops an evaluation that is still
    // using the old layer and state indices.
    ++build_;
    // Recorded even when null, so that a missing controller does not trigger a new build on each
    // call.
    builtFor_ = controller_;
    layers_.clear();
    // A behaviour may be the one changing the controller: its instance must outlive its own call.
    retiredBehaviours_.push_back(std::move(behaviours_));
    behaviours_.clear();
    triggers_.clear();
    properties_.Clear();
    clipChannels_.clear();
    bindingsDirty_ = true;
    if (!controller_) return;
    layers_.resize(controller_->layers.size());
    behaviours_.resize(controller_->layers.size());
    for (size_t l = 0; l < controller_->layers.size(); ++l) {
        const auto& states = controller_->layers[l].states;
        behaviours_[l].resize(states.size());
        for (size_t s = 0; s < states.size(); ++s) {
            // The controller holds one prototype per behaviour; each animator works on its own
            // clones, indexed by layer and then state like the definitions.
            for (const auto& b : states[s].behaviours) behaviours_[l][s].push_back(b.type->Clone(*b.prototype));
        }
    }
    triggers_.assign(controller_->triggers.size(), 0);
    ResetStates();
}

void Animator::ResetStates() {
    if (!controller_) return;
    for (size_t l = 0; l < layers_.size(); ++l) {
        const auto& def = controller_->layers[l];
        LayerState& L = layers_[l];
        // The generation survives the reset and moves on by one. If it went back with the rest of
        // the LayerState, a guard taken earlier could match again by accident.
        uint32_t generation = L.generation + 1;
        L = LayerState{};
        L.generation = generation;
        // A layer without states gets -1; StepLayer and Sample pass over such layers.
        L.state = def.states.empty() ? -1 : def.defaultState;
    }
    std::fill(triggers_.begin(), triggers_.end(), 0);
}

void Animator::Bind() {
    bindingsDirty_ = false;
    properties_.Clear();
    clipChannels_.clear();
    renderers_.clear();
    // The renderers were just collected anew and have not been tested against any view, so the
    // next pose is written in full.
    culled_ = false;
    if (!controller_ || !gameObject()) return;
    for (Renderer* r : gameObject()->GetComponentsInChildren<Renderer>(true)) renderers_.push_back({r});
    const std::string label = Label();
    for (const auto& layer : controller_->layers) {
        for (const auto& state : layer.states) {
            const AnimationClip* clip = state.clip.get();
            // States may share a clip, so each clip is bound once. The stored channel list runs
            // parallel to clip->curves, which SampleState relies on.
            if (!clip || clipChannels_.count(clip)) continue;
            clipChannels_[clip] = properties_.Bind(*gameObject(), *clip, label);
        }
    }
}

void Animator::OnEnable() {
    AnimationSystem::Get().Add(this);
    EnsureBuilt();
    // The reset waits for the next enable, so the last state can still be queried while the
    // animator is disabled. It also discards a Play or SetTrigger made after OnDisable.
    if (resetOnEnable_) ResetStates();
    resetOnEnable_ = false;
    bindingsDirty_ = true;
}

void Animator::OnDisable() {
    AnimationSystem::Get().Remove(this);
    resetOnEnable_ = true;
}

void Animator::OnDestroy() { AnimationSystem::Get().Remove(this); }

// Queries -----------------------------------------------------------------------------------------------

const AnimatorController::State* Animator::StateDef(int layer, int state) const {
    // Checks against builtFor_ rather than controller_, because the state indices kept in layers_
    // belong to the controller that was last built.
    if (!builtFor_ || layer < 0 || static_cast<size_t>(layer) >= builtFor_->layers.size()) return nullptr;
    const auto& states = builtFor_->layers[static_cast<size_t>(layer)].states;
    if (state < 0 || static_cast<size_t>(state) >= states.size()) return nullptr;
    return &states[static_cast<size_t>(state)];
}

AnimatorStateInfo Animator::Info(int layer, int state, double time) const {
    AnimatorStateInfo info;
    const AnimatorController::State* s = StateDef(layer, state);
    if (!s) return info;
    info.name = s->name;
    info.nameHash = s->nameHash;
    info.length = s->length();
    // Not wrapped: 1.5 seconds into a looping 1 second state reads 1.5, meaning one full pass and
    // a half.
    info.normalizedTime = static_cast<float>(time / info.length);
    info.speed = s->speed;
    info.loop = s->loops();
    return info;
}

// A negative animator speed counts as 0 and freezes the states; the state's own speed is used as
// it is.
float Animator::RateOf(const AnimatorController::State& s) const { return s.speed * std::max(speed, 0.0f); }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerState& L = layers_[static_cast<size_t>(layer)];
    return Info(layer, L.state, L.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerState& L = layers_[static_cast<size_t>(layer)];
    if (L.next < 0) return {};
    return Info(layer, L.next, L.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].next >= 0;
}

bool Animator::HasState(int layer, const std::string& stateName) const {
    // Asks controller_ directly, so it can also answer for a controller that was assigned but not
    // built yet.
    if (!controller_ || layer < 0 || static_cast<size_t>(layer) >= controller_->layers.size()) return false;
    return controller_->layers[static_cast<size_t>(layer)].FindState(stateName) >= 0;
}

bool Animator::GetTrigger(const std::string& name) const {
    // This query cannot build, so a trigger reads as unset until the controller has been built.
    if (!builtFor_) return false;
    int index = builtFor_->FindTrigger(name);
    return index >= 0 && static_cast<size_t>(index) < triggers_.size() && triggers_[static_cast<size_t>(index)];
}

// Commands ----------------------------------------------------------------------------------------------

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!EnsureBuilt()) {
        AnimationSystem::ReportOnce(
            LogLevel::Warning, "Animator on \"" + Label() + "\" has no controller; cannot play \"" + stateName + "\"");
        return;
    }
    if (layer < 0 || layer >= layerCount()) {
        AnimationSystem::ReportOnce(LogLevel::Warning, "Animator on \"" + Label() + "\": no layer " +
                                                           std::to_string(layer) + " to play \"" + stateName + "\" on");
        return;
    }
    const auto& def = controller_->layers[static_cast<size_t>(layer)];
    const int index = def.FindState(stateName);
    if (index < 0) {
        AnimationSystem::ReportOnce(LogLevel::Warning, "Animator on \"" + Label() + "\": no state \"" + stateName +
                                                           "\" in layer " + std::to_string(layer));
        return;
    }
    LayerState& L = layers_[static_cast<size_t>(layer)];
    if (normalizedTime == kKeepTime) {
        // With kKeepTime, playing the state that is already current does nothing. During a
        // cross-fade the call goes through instead: it ends the fade and restarts the state at 0.
        // An explicit time jumps even within the same state.
        if (L.state == index && L.next < 0) return;
        normalizedTime = 0.0f;
    } else if (!std::isfinite(normalizedTime)) {
        normalizedTime = 0.0f;
    }
    // Leaving: the current state unless it never started, and a cross-fade's destination.
    std::vector<std::pair<int, AnimatorStateInfo>> leaving;
    // The infos are taken here because the assignments below overwrite the times that the exit
    // calls must report.
    if (L.state >= 0 && !L.enterPending) leaving.emplace_back(L.state, Info(layer, L.state, L.time));
    if (L.next >= 0) leaving.emplace_back(L.next, Info(layer, L.next, L.nextTime));

    const AnimatorController::State& s = def.states[static_cast<size_t>(index)];
    L.state = index;
    // Normalised to seconds: 0.25 in a 2 second state starts at 0.5.
    L.time = static_cast<double>(normalizedTime) * s.length();
    // OnStateEnter is not called here but by the next StepLayer. A state replaced by another Play
    // before that step was never entered, and so gets no exit call either.
    L.enterPending = true;
    // Makes the first time window include its start, so an event placed exactly at the starting
    // time still fires.
    L.fromStart = true;
    L.next = -1;
    ++L.generation;
    for (auto& [state, info] : leaving) {
        Guard g = MakeGuard(layer);
        if (!CallExit(layer, state, info) || !Intact(g)) return;
    }
}

void Animator::SetTrigger(const std::string& name) {
    if (!EnsureBuilt()) return;
    int index = controller_->FindTrigger(name);
    if (index < 0) {
        AnimationSystem::ReportOnce(LogLevel::Warning, "Animator on \"" + Label() + "\": the controller \"" +
                                                           controller_->name() + "\" has no trigger \"" + name + "\"");
        return;
    }
    // Stays set until a transition uses it, ResetTrigger clears it or the states are reset.
    // Setting it twice before then still gives a single transition.
    triggers_[static_cast<size_t>(index)] = 1;
}

void Animator::ResetTrigger(const std::string& name) {
    if (!EnsureBuilt()) return;
    int index = controller_->FindTrigger(name);
    if (index >= 0) triggers_[static_cast<size_t>(index)] = 0;
}

// Evaluation --------------------------------------------------------------------------------------------

Animator::Guard Animator::MakeGuard(int layer) const {
    // Take the guard after the caller's own change of generation; otherwise Intact would mistake
    // that change for one made by a callback.
    Guard g;
    g.token = lifeToken();
    g.build = build_;
    g.layer = layer;
    g.generation = layers_[static_cast<size_t>(layer)].generation;
    return g;
}

// False once a callback destroyed or switched off this animator, changed its controller, or moved the layer
// to another state (Play): the rest of that evaluation no longer applies.
bool Animator::Intact(const Guard& g) const {
    // Must come first: if the object is gone, the members read below are gone too. The build check
    // likewise precedes the layer lookup, since a rebuild may have left fewer layers.
    if (!g.token || !g.token->object) return false;
    if (!isActiveAndEnabled() || build_ != g.build) return false;
    return layers_[static_cast<size_t>(g.layer)].generation == g.generation;
}

void Animator::Advance(float deltaTime) {
    retiredBehaviours_.clear();
    if (!EnsureBuilt()) return;
    // Callbacks may drop the controller or destroy this animator; keep what is being walked alive.
    std::shared_ptr<AnimatorController> keep = controller_;
    std::shared_ptr<LifeToken> token = lifeToken();
    if (bindingsDirty_) Bind();
    // Negative and non-finite steps count as 0; time stands still, but triggers and pending enter
    // calls are still handled.
    const float dt = std::isfinite(deltaTime) ? std::max(deltaTime, 0.0f) : 0.0f;
    const uint32_t build = build_;
    for (int l = 0; l < layerCount(); ++l) {
        StepLayer(l, dt);
        // StepLayer has no result to test: a Play inside a callback ends the step of its own layer
        // only, and the remaining layers still run. Destruction, disabling or a rebuild ends the
        // whole evaluation.
        if (!token->object || !isActiveAndEnabled() || build_ != build) return;
    }
    // A callback may have marked the bindings dirty during the steps; sampling needs channel lists
    // that fit the current objects.
    if (bindingsDirty_) Bind();
    const bool skipVisual = culled_ && properties_.visualCount() > 0;
    // Culling saves only the pose work. The layers have already stepped, so events and transitions
    // keep their timing off screen, and channels that are not visual are still written below.
    if (skipVisual && properties_.visualCount() == properties_.channelCount()) return;
    ++poseSamples_;
    Sample(skipVisual);
    properties_.Apply(values_, valueSet_, token);
}

void Animator::UpdateCulling(const CameraViews& views) {
    culled_ = false;
    // Culling is given up whenever it cannot be decided or would save nothing. Dirty bindings mean
    // that the renderer list itself may be out of date.
    if (cullingMode != AnimatorCullingMode::CullVisuals || bindingsDirty_ || properties_.visualCount() == 0) return;
    if (!views.any() || renderers_.empty()) return;
    // Active or not: the animation may switch them on.
    for (Watched& w : renderers_) {
        Renderer* r = w.renderer.get();
        if (!r || !r->gameObject()) continue;
        const uint64_t version = r->transform()->worldVersion();
        // Bounds are cached and computed again only when the transform's world version has
        // changed.
        if (version != w.version) {
            w.version = version;
            w.known = r->WorldBounds(w.bounds);
        }
        // One renderer that is near a view, or whose bounds are unknown, is enough to keep the
        // visuals updated.
        if (!w.known || views.SeesNear(w.bounds, r->gameObject()->layer(), kCullMargin)) return;
    }
    culled_ = true;
}

void Animator::StepLayer(int layer, float deltaTime) {
    const auto& states = controller_->layers[static_cast<size_t>(layer)].states;
    if (states.empty()) return;
    double remaining = deltaTime;
    // Each turn ends the step or takes one transition and passes the unused time on to the next
    // state. If the limit is reached, the time left over is dropped and the next frame carries on
    // from the state reached.
    for (int step = 0; step < kMaxStatesPerStep; ++step) {
        LayerState& L = layers_[static_cast<size_t>(layer)];
        if (L.next >= 0) {
            // The fade uses up all the remaining time, and no transitions are looked for while it
            // runs. A trigger set meanwhile stays pending until the fade is over.
            StepCrossFade(layer, remaining);
            return;
        }
        if (L.enterPending) {
            // Cleared before the call, so that a Play made inside OnStateEnter can set it again
            // for its own state.
            L.enterPending = false;
            Guard g = MakeGuard(layer);
            if (!CallEnter(layer, L.state, L.time) || !Intact(g)) return;
        }
        LayerState& S = layers_[static_cast<size_t>(layer)];
        const AnimatorController::State& s = states[static_cast<size_t>(S.state)];
        const double length = s.length();
        const double rate = RateOf(s);
        const double from = S.time;
        const double to = from + remaining * rate;
        const bool inclusive = S.fromStart;
        Hit hit = FindTransition(layer, from / length, to / length, inclusive);
        if (hit.transition) {
            // Dividing by the length and multiplying again can round to just below from; the max
            // keeps time from running backwards.
            const double at = std::max(from, hit.at * length);
            S.time = at;
            S.fromStart = false;
            // Converts the state time used back to step time. At rate 2, going from 0.8 to an exit
            // at 1.0 uses 0.1 of a 0.3 second step and leaves 0.2. At rate 0 nothing is used up.
            remaining = rate > 0.0 ? std::max(0.0, remaining - (at - from) / rate) : remaining;
            // Triggers are shared by all layers, and layers step in order, so the first one to use
            // a trigger takes it away from those after it.
            if (hit.transition->trigger >= 0) triggers_[static_cast<size_t>(hit.transition->trigger)] = 0;
            const AnimatorController::Transition transition = *hit.transition;
            // The old state's events up to the exit point fire before it is left; later ones in
            // the step do not, as the rest of the time belongs to the new state.
            if (!FireEvents(layer, s, from, at, inclusive)) return;
            if (!TakeTransition(layer, transition)) return;
            continue;
        }
        S.time = to;
        S.fromStart = false;
        if (!FireEvents(layer, s, from, to, inclusive)) return;
        // Only the state in which the step ends is updated. One left by an instant transition in
        // the same step gets no update call for it.
        CallUpdate(layer, S.state, to);
        return;
    }
}

Animator::Hit Animator::FindTransition(int layer, double fromN, double toN, bool inclusive) const {
    const auto& def = controller_->layers[static_cast<size_t>(layer)];
    const LayerState& L = layers_[static_cast<size_t>(layer)];
    const AnimatorController::State& s = def.states[static_cast<size_t>(L.state)];
    Hit best;
    auto consider = [&](const AnimatorController::Transition& t) {
        if (t.trigger >= 0 && !triggers_[static_cast<size_t>(t.trigger)]) return;
        // Without an exit time the transition applies at the start of the step, ahead of any exit
        // time reached later in it.
        double at = fromN;
        if (t.hasExitTime) {
            const double x = t.exitTime;
            if (s.loops() && x < 1.0) {
                // Once every pass: the first k + x after fromN (or at it, when the state has just begun).
                double k = std::floor(fromN - x);
                at = k + x;
                // Example with x = 0.75 and a step from 2.6 to 2.9: floor(1.85) gives 1.75, which
                // is already past, so the exit is at 2.75 and is taken. For a step from 2.8 to 3.1
                // it would be 3.75, beyond the step.
                if (at < fromN || (at == fromN && !inclusive)) at += 1.0;
                // A state can start at a negative time; its first exit is then x itself, not a
                // pass before 0.
                if (at < x) at = x;
                if (at > toN) return;
            } else {
                // Here the exit time is a threshold, not a recurring point. If a trigger arrives
                // at 1.4 with an exit time of 0.9, the transition is taken at once, at 1.4. In a
                // looping state, 2.0 means after two passes.
                if (toN < x) return;
                at = std::max(x, fromN);
            }
        }
        // The earliest transition wins. The strict comparison leaves ties to the one considered
        // first, so both the order of the two loops below and the order in the list matter.
        if (!best.transition || at < best.at) {
            best.transition = &t;
            best.at = at;
        }
    };
    // Transitions from any state come first, as their priority says.
    for (const auto& t : def.transitions) {
        if (t.from != AnimatorController::kAnyState) continue;
        if (t.to == L.state && !t.canTransitionToSelf) continue;
        consider(t);
    }
    for (const auto& t : def.transitions) {
        if (t.from == L.state) consider(t);
    }
    return best;
}

bool Animator::TakeTransition(int layer, const AnimatorController::Transition& t) {
    LayerState& L = layers_[static_cast<size_t>(layer)];
    const AnimatorController::State* to = StateDef(layer, t.to);
    if (!to) return false;
    const double start = static_cast<double>(t.offset) * to->length();
    // A fade enters the target now and keeps the source as the current state until StepCrossFade
    // finishes, so enter comes before exit. An instant change calls exit here and leaves the enter
    // call to the next turn of StepLayer, so exit comes first.
    if (t.duration > 0.0f) {
        L.next = t.to;
        L.nextTime = start;
        L.nextFromStart = true;
        L.fadeElapsed = 0.0f;
        L.fadeDuration = t.duration;
        ++L.generation;
        Guard g = MakeGuard(layer);
        return CallEnter(layer, t.to, start) && Intact(g);
    }
    const int from = L.state;
    const AnimatorStateInfo leaving = Info(layer, from, L.time);
    L.state = t.to;
    L.time = start;
    L.fromStart = true;
    L.enterPending = true;
    ++L.generation;
    Guard g = MakeGuard(layer);
    return CallExit(layer, from, leaving) && Intact(g);
}

bool Animator::StepCrossFade(int layer, double deltaTime) {
    const auto& states = controller_->layers[static_cast<size_t>(layer)].states;
    LayerState& L = layers_[static_cast<size_t>(layer)];
    const int source = L.state;
    const int target = L.next;
    const auto& s = states[static_cast<size_t>(source)];
    const auto& d = states[static_cast<size_t>(target)];
    const double sourceFrom = L.time;
    const double sourceTo = sourceFrom + deltaTime * RateOf(s);
    const double targetFrom = L.nextTime;
    const double targetTo = targetFrom + deltaTime * RateOf(d);
    const bool sourceInclusive = L.fromStart;
    const bool targetInclusive = L.nextFromStart;
    L.time = sourceTo;
    L.nextTime = targetTo;
    L.fromStart = false;
    L.nextFromStart = false;
    // Runs on the step's time without any speed factor: speeds change how far the two states move,
    // not how long the fade takes.
    L.fadeElapsed += static_cast<float>(deltaTime);
    const bool done = L.fadeElapsed >= L.fadeDuration;

    // Both states play during the fade, events and update calls included.
    if (!FireEvents(layer, s, sourceFrom, sourceTo, sourceInclusive)) return false;
    if (!FireEvents(layer, d, targetFrom, targetTo, targetInclusive)) return false;
    if (!CallUpdate(layer, source, sourceTo) || !CallUpdate(layer, target, targetTo)) return false;
    if (!done) return true;

    LayerState& E = layers_[static_cast<size_t>(layer)];
    const AnimatorStateInfo leaving = Info(layer, source, E.time);
    // The target takes over with the time it has already played, so a step longer than the rest of
    // the fade loses nothing. enterPending is not set, because its enter call was made when the
    // fade began.
    E.state = target;
    E.time = E.nextTime;
    E.next = -1;
    E.fadeElapsed = E.fadeDuration = 0.0f;
    ++E.generation;
    Guard g = MakeGuard(layer);
    return CallExit(layer, source, leaving) && Intact(g);
}

bool Animator::FireEvents(int layer, const AnimatorController::State& s, double from, double to, bool inclusive) {
    const AnimationClip* clip = s.clip.get();
    if (!clip || clip->events.empty() || to < from) return true;
    // Windows exclude their start and include their end, so an event on the border of two steps
    // fires once. An empty window matters only for a state that has just begun.
    if (to == from && !inclusive) return true;
    Guard g = MakeGuard(layer);
    const double length = clip->length;
    auto fire = [&](const AnimationClip::Event& e) {
        if (!SendMessage(gameObject(), e.function, e.argument)) {
            const std::string clipName = clip->assetPath().empty() ? clip->name() : clip->assetPath();
            AnimationSystem::ReportOnce(LogLevel::Error, "Animation event \"" + e.function + "\" of clip \"" +
                                                             clipName + "\" on \"" + Label() +
                                                             "\": no component has a method \"" + e.function + "\"");
        }
        return Intact(g);
    };
    if (!s.loops()) {
        // Past the end the pose holds and nothing more fires.
        const double a = std::clamp(from, 0.0, length);
        const double b = std::clamp(to, 0.0, length);
        for (const AnimationClip::Event& e : clip->events) {
            const double t = e.time;
            if ((t > a || (inclusive && t == a)) && t <= b) {
                if (!fire(e)) return false;
            }
        }
        return true;
    }
    auto inWindow = [&](double t) { return (t > from || (inclusive && t == from)) && t <= to; };
    double first = std::floor(from / length);
    const double last = std::floor(to / length);
    // After a huge step only the latest passes fire: for passes 0 to 1000 the loop starts at 936.
    if (last - first > kMaxPassesPerStep) first = last - kMaxPassesPerStep;
    for (double k = first; k <= last; k += 1.0) {
        for (const AnimationClip::Event& e : clip->events) {
            // An event occurs at k * length + time in pass k. With length 1, an event at 0.5 and a
            // step from 0.9 to 2.1, the candidates are 0.5, 1.5 and 2.5, and only 1.5 fires.
            if (inWindow(k * length + e.time) && !fire(e)) return false;
        }
    }
    return true;
}

bool Animator::CallEnter(int layer, int state, double time) {
    if (behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)].empty()) return true;
    const AnimatorStateInfo info = Info(layer, state, time);
    const uint32_t build = build_;
    std::shared_ptr<LifeToken> token = lifeToken();
    auto& list = behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->OnStateEnter(*this, info, layer);
        // The generation is deliberately not compared here: if one behaviour calls Play, the
        // others still hear of the enter, and the caller finds the change through Intact.
        if (!token->object || build_ != build) return false;
    }
    return true;
}

bool Animator::CallUpdate(int layer, int state, double time) {
    if (behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)].empty()) return true;
    const AnimatorStateInfo info = Info(layer, state, time);
    Guard g = MakeGuard(layer);
    auto& list = behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->OnStateUpdate(*this, info, layer);
        // Unlike the enter call, updates stop as soon as a behaviour moves the layer to another
        // state or disables the animator.
        if (!Intact(g)) return false;
    }
    return true;
}

bool Animator::CallExit(int layer, int state, const AnimatorStateInfo& info) {
    // The info comes from the caller because the layer already describes the new state by the time
    // this runs.
    if (behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)].empty()) return true;
    const uint32_t build = build_;
    std::shared_ptr<LifeToken> token = lifeToken();
    auto& list = behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    // Every behaviour of the state hears of the exit, even when one of them destroys the object meanwhile.
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->OnStateExit(*this, info, layer);
        if (!token->object || build_ != build) return false;
    }
    return true;
}

// Output ------------------------------------------------------------------------------------------------

void Animator::SampleState(int layer, int state, double time, float weight, bool skipVisual) {
    if (weight <= 0.0f) return;
    const AnimatorController::State* s = StateDef(layer, state);
    if (!s || !s->clip) return;
    auto it = clipChannels_.find(s->clip.get());
    if (it == clipChannels_.end()) return;
    const AnimationClip& clip = *s->clip;
    const double length = clip.length;
    // Looping time wraps, so 2.5 in a 1 second clip samples 0.5 and exactly 1.0 samples 0.
    // Otherwise the time is held at the ends of the clip.
    double t = s->loops() ? std::fmod(std::max(time, 0.0), length) : std::clamp(time, 0.0, length);
    const float ft = static_cast<float>(t);
    const std::vector<int>& channels = it->second;
    for (size_t i = 0; i < clip.curves.size() && i < channels.size(); ++i) {
        const int ch = channels[i];
        // A negative channel marks a curve without a bound property; its slot is kept so that the
        // indices still match the curves.
        if (ch < 0 || (skipVisual && properties_.IsVisual(ch))) continue;
        const AnimationCurve& curve = clip.curves[i].curve;
        const float v = properties_.IsStepped(ch) ? curve.EvaluateStepped(ft) : curve.Evaluate(ft);
        layerSum_[static_cast<size_t>(ch)] += v * weight;
        layerWeight_[static_cast<size_t>(ch)] += weight;
    }
}

void Animator::Sample(bool skipVisual) {
    const size_t n = properties_.channelCount();
    values_.assign(n, 0.0f);
    // Tells a channel that was animated to 0 from one that no playing state drives; Apply receives
    // these flags with the values.
    valueSet_.assign(n, 0);
    for (int l = 0; l < layerCount(); ++l) {
        const LayerState& L = layers_[static_cast<size_t>(l)];
        if (L.state < 0) continue;
        layerSum_.assign(n, 0.0f);
        layerWeight_.assign(n, 0.0f);
        if (L.next >= 0) {
            const float w = L.fadeDuration > 0.0f ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f) : 1.0f;
            SampleState(l, L.state, L.time, 1.0f - w, skipVisual);
            SampleState(l, L.next, L.nextTime, w, skipVisual);
        } else {
            SampleState(l, L.state, L.time, 1.0f, skipVisual);
        }
        // Later layers override what earlier ones wrote.
        for (size_t i = 0; i < n; ++i) {
            // A layer that does not drive this channel leaves the value of the earlier layers in
            // place.
            if (layerWeight_[i] <= 0.0f) continue;
            // Dividing by the weight keeps a property at full value when only one side of a fade
            // animates it: 4 at weight 0.25 sums to 1 and gives 4 again. With 0 at weight 0.75 on
            // the other side, the result is 1.
            values_[i] = layerSum_[i] / layerWeight_[i];
            valueSet_[i] = 1;
        }
    }
}

}  // namespace engine
