#pragma once
#include "engine/object/Ref.h"

namespace engine {
class AudioSource;
}

namespace OrvandiLib::Audio {

// For a looping effect that keeps clips of its own (a car's engine hum, its nitro), where SFXVolumeController
// does not fit: the source plays at its authored volume times the effect volume the player chose, and silent
// while effects are muted. Follow, called every frame, takes up a change made in the settings popup while
// the loop plays; the source keeps playing either way, so unmuting resumes it.
class EffectLoopVolume {
public:
    EffectLoopVolume() = default;
    // Remembers the source's volume as the authored one; call it before anything else sets the volume.
    explicit EffectLoopVolume(engine::AudioSource* source);

    void Follow() const;
    float authoredVolume() const { return authored_; }

private:
    engine::Ref<engine::AudioSource> source_;
    float authored_ = 1.0f;
};

}  // namespace OrvandiLib::Audio
