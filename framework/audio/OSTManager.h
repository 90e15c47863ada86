#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class AudioSource;
}

namespace OrvandiLib::Audio {

// The persistent music player: one audio source, the player's music preferences applied every frame, a
// song that ran to its end started again, and a song change on request, logged.
class OSTManager final : public engine::Behaviour {
public:
    static inline engine::Ref<OSTManager> Instance;

    static void Reflect(engine::TypeBuilder<OSTManager>& t);

    void Awake() override;
    void Update() override;

    // A different clip starts from its beginning; the same clip (or none) goes on where it is.
    void PlayClip(const std::shared_ptr<engine::AudioClip>& clip);
    void SetLoop(bool loop);
    bool IsPlaying() const;
    bool IsOnFirstSample() const;
    bool IsOnLastSample() const;
    // Remembers the song and its position, to come back to it with UnbufferOST.
    void BufferOST();
    void UnbufferOST();

private:
    engine::Ref<engine::AudioSource> source;
    std::shared_ptr<engine::AudioClip> bufferedClip;
    float bufferedPosition = 0.0f;
    float originalVolume = 1.0f;
};

}  // namespace OrvandiLib::Audio
