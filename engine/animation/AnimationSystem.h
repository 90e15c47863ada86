#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/object/Ref.h"
#include "engine/runtime/EngineSystem.h"

namespace engine {

class Animator;

// Evaluates every enabled animator once a frame, after LateUpdate and before any camera draws, on scaled
// or real frame time as each animator's update mode says.
class AnimationSystem : public EngineSystem {
public:
    static AnimationSystem& Get();

    void Add(Animator* animator);
    void Remove(Animator* animator);
    size_t animatorCount() const;

    void Render() override;
    void OnReset() override;
    // Ahead of the renderers, so that what is drawn is this frame's pose.
    int order() const override { return -1000; }

    // Bad content is reported once per distinct message, not every frame.
    static void ReportOnce(LogLevel level, const std::string& message);

private:
    std::vector<Ref<Animator>> animators_;
    bool walking_ = false;
    std::unordered_set<std::string> reported_;
};

}  // namespace engine
