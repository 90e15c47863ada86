/*
 * Registers the clip loaders before the component whose authored clip field depends on them.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void RegisterAudioTypes() {
    AudioClip::RegisterLoaders();
    RegisterType<AudioSource>();
}

}  // namespace engine
