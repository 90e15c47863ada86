#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::Audio {

// Lets a scene name the song to switch to when it opens.
class OSTMusicChanger final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<OSTMusicChanger>& t);

    std::shared_ptr<engine::AudioClip> musicToChange;

    void Start() override;
};

}  // namespace OrvandiLib::Audio
