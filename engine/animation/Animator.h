#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimatedProperties.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class CameraViews;
class Renderer;

// Normal animators stand still at time scale 0; UnscaledTime ones (popups, transitions) go on.
enum class AnimatorUpdateMode { Normal, UnscaledTime };

// CullVisuals: while no camera could see any renderer below the animator, the curves that only change what
// is drawn (see AnimatedProperties::IsVisual) are neither evaluated nor written; the states, their times,
// transitions, events and behaviours go on as ever, and so does every curve that moves anything else.
// AlwaysAnimate: everything every frame.
enum class AnimatorCullingMode { CullVisuals, AlwaysAnimate };

// Plays an animator controller on its object and the objects below it. Authored fields: controller (a
// *.controller.json path), updateMode ("Normal" or "UnscaledTime"), speed. Evaluated once a frame, after
// LateUpdate and before rendering; disabling the animator (or its object) sends it back to the default
// states when it is enabled again.
class Animator : public Behaviour {
public:
    static void Reflect(TypeBuilder<Animator>& t);

    // Play's default: a state that is already playing keeps its time; any other starts from its beginning.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1.0f;  // multiplies every state's speed; below 0 counts as 0
    AnimatorCullingMode cullingMode = AnimatorCullingMode::CullVisuals;

    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    void SetController(std::shared_ptr<AnimatorController> controller);

    // Jumps to a state (leaving the current one, whose behaviours get their exit call now); the new state's
    // enter call and first advance come with the next evaluation. An unknown state name is reported once.
    void Play(const std::string& stateName, int layer = 0, float normalizedTime = kKeepTime);
    // A trigger stays set until a transition uses it or it is reset.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(const std::string& name) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The destination of a cross-fade in progress; empty otherwise.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }
    bool HasState(int layer, const std::string& stateName) const;

    // Resolves the clips' object paths and properties again (after the hierarchy below changed).
    void Rebind() { bindingsDirty_ = true; }
    // One evaluation: advance the states by deltaTime seconds, follow transitions, fire animation events and
    // behaviour calls, write the animated properties. The frame calls it; tools and tests may too.
    void Advance(float deltaTime);
    // Decides, before the frame's evaluation, whether its drawn-only curves may rest (the frame calls it).
    void UpdateCulling(const CameraViews& views);
    bool isCulled() const { return culled_; }
    // Evaluations that sampled curves: what culling saves.
    uint64_t poseSamples() const { return poseSamples_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct LayerState {
        int state = -1;
        double time = 0.0;         // seconds into the state, counting every pass
        bool enterPending = true;  // enter call not delivered yet
        bool fromStart = true;     // events at the current time still fire (just entered or played)
        int next = -1;             // cross-fade destination
        double nextTime = 0.0;
        bool nextFromStart = false;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        uint32_t generation = 0;  // bumped by every change of state, to notice changes made by callbacks
    };
    struct Hit {
        const AnimatorController::Transition* transition = nullptr;
        double at = 0.0;  // normalised time of the current state at which it fires
    };
    // What callbacks may have changed under a running evaluation.
    struct Guard {
        std::shared_ptr<LifeToken> token;
        uint32_t build = 0;
        int layer = 0;
        uint32_t generation = 0;
    };

    bool EnsureBuilt();
    void Build();
    void ResetStates();
    void Bind();
    std::string Label() const;

    const AnimatorController::State* StateDef(int layer, int state) const;
    AnimatorStateInfo Info(int layer, int state, double time) const;
    float RateOf(const AnimatorController::State& s) const;

    Guard MakeGuard(int layer) const;
    bool Intact(const Guard& g) const;

    void StepLayer(int layer, float deltaTime);
    bool StepCrossFade(int layer, double deltaTime);
    Hit FindTransition(int layer, double fromN, double toN, bool inclusive) const;
    bool TakeTransition(int layer, const AnimatorController::Transition& t);
    bool FireEvents(int layer, const AnimatorController::State& s, double from, double to, bool inclusive);
    bool CallEnter(int layer, int state, double time);
    bool CallUpdate(int layer, int state, double time);
    bool CallExit(int layer, int state, const AnimatorStateInfo& info);

    void Sample(bool skipVisual);
    void SampleState(int layer, int state, double time, float weight, bool skipVisual);

    std::shared_ptr<AnimatorController> controller_;
    std::shared_ptr<AnimatorController> builtFor_;
    uint32_t build_ = 0;
    std::vector<LayerState> layers_;
    // [layer][state], this animator's own instances
    using BehaviourTable = std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>>;
    BehaviourTable behaviours_;
    std::vector<BehaviourTable> retiredBehaviours_;  // replaced during a callback; freed on the next evaluation
    std::vector<uint8_t> triggers_;
    bool resetOnEnable_ = false;

    AnimatedProperties properties_;
    std::unordered_map<const AnimationClip*, std::vector<int>> clipChannels_;
    bool bindingsDirty_ = true;
    std::vector<float> layerSum_, layerWeight_, values_;
    std::vector<uint8_t> valueSet_;

    // The renderers below the animator, found when binding, with their bounds as of their transform's last
    // move (a renderer's picture changing size without a move shows at the next one).
    struct Watched {
        Ref<Renderer> renderer;
        uint64_t version = ~0ull;
        Vector4 bounds;
        bool known = false;
    };
    std::vector<Watched> renderers_;
    bool culled_ = false;
    uint64_t poseSamples_ = 0;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::AnimatorUpdateMode, "Normal", "UnscaledTime");
BRAMBLIX_ENUM_NAMES(engine::AnimatorCullingMode, "CullVisuals", "AlwaysAnimate");
