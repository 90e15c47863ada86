#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace engine {

// The properties one animator drives, resolved from the clips' (path, property) names once, when the
// animator binds; every frame then writes plain numbers through the resolved targets. Curves of different
// clips naming the same property share a channel, so cross-fades blend them.
class AnimatedProperties {
public:
    void Clear();

    // Channel per curve of the clip (-1 where the path or property cannot be animated; each such problem is
    // logged once). label names the animator in messages.
    std::vector<int> Bind(GameObject& root, const AnimationClip& clip, const std::string& label);

    size_t channelCount() const { return channels_.size(); }
    // On/off channels ("active", bool fields) take the last key's value instead of interpolating.
    bool IsStepped(int channel) const;
    // A channel that changes only what is drawn: a field of a renderer, or the transform or active flag of an
    // object that holds (with everything below it) nothing but renderers. No collider, body, behaviour or
    // the animator itself moves with it, so gameplay cannot tell whether it was written.
    bool IsVisual(int channel) const {
        return channel >= 0 && static_cast<size_t>(channel) < channels_.size() &&
               channels_[static_cast<size_t>(channel)].visual;
    }
    size_t visualCount() const { return visualCount_; }

    // Writes the channels marked in set. Objects switched on or off go last; stops early when the animator
    // (owner) goes away meanwhile.
    void Apply(const std::vector<float>& values, const std::vector<uint8_t>& set,
               const std::shared_ptr<LifeToken>& owner);

private:
    enum class Target : uint8_t {
        LocalPosition,
        LocalScale,
        LocalEuler,
        Active,
        Float,
        Int,
        Bool,
        Vector2,
        Vector3,
        Vector4,
        Colour
    };
    struct Channel {
        Target target = Target::Float;
        int element = -1;
        Ref<GameObject> object;
        Ref<Component> component;
        void* field = nullptr;  // inside component; valid while component lives
        bool visual = false;
    };

    // Returns an empty text on success, else why the property cannot be animated.
    std::string Resolve(GameObject& object, const std::string& property, int element, Channel& out) const;
    void WriteField(const Channel& c, float value) const;
    void SortApplyOrder();

    std::vector<Channel> channels_;
    std::unordered_map<std::string, int> byName_;  // "path\nproperty\nelement" -> channel or -1
    std::vector<int> applyOrder_;                  // transform channels grouped by transform and kind
    size_t visualCount_ = 0;
};

}  // namespace engine
