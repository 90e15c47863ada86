#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class AudioSource;
}

namespace OrvandiLib::Audio {

// For an authored audio source that plays one named effect by itself (a loop): each frame it gives the
// source the registry's clip for sfxId and the effect volume the player chose. It never starts or stops
// the source. The registry is the sound effect service's, which is the settings asset's own table.
class SFXVolumeController final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<SFXVolumeController>& t);

    std::string sfxId;

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::AudioSource> audioSource;
    bool reportedMissing = false;
};

}  // namespace OrvandiLib::Audio
