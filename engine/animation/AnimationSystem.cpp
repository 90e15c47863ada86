/*
 * Keeps the list of enabled animators and advances them once per Render call. Animator callbacks
 * can add or remove animators while Render walks the list, so a removal then only empties its
 * slot, additions land behind the range being walked, and the list is compacted at the end.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/ViewCulling.h"
#include "engine/core/Time.h"

namespace engine {

AnimationSystem& AnimationSystem::Get() {
    static AnimationSystem system;
    return system;
}

void AnimationSystem::Add(Animator* animator) {
    // A repeated Add is ignored; a duplicate entry would advance the animator twice a frame.
    for (const Ref<Animator>& a : animators_) {
        if (a.get() == animator) return;
    }
    animators_.emplace_back(animator);
}

void AnimationSystem::Remove(Animator* animator) {
    for (Ref<Animator>& a : animators_) {
        if (a.get() == animator) a.Reset();
    }
    // During the walk the hole is closed afterwards, so indices stay put.
    if (!walking_) animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
}

size_t AnimationSystem::animatorCount() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& a) { return a.get() != nullptr; }));
}

void AnimationSystem::Render() {
    walking_ = true;
    const CameraViews views = CameraViews::Current();
    // Animators enabled by an animation event this frame start on the next one.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        // Fetched by index on each turn, since an Add during Advance can reallocate the vector.
        Animator* a = animators_[i].get();
        if (!a || !a->isActiveAndEnabled()) continue;
        a->UpdateCulling(views);
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    walking_ = false;
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
}

void AnimationSystem::OnReset() {
    animators_.clear();
    reported_.clear();
}

void AnimationSystem::ReportOnce(LogLevel level, const std::string& message) {
    // Keyed by text alone: the same text at another level is dropped too, until OnReset.
    if (!Get().reported_.insert(message).second) return;
    Log::Write(level, message);
}

}  // namespace engine
