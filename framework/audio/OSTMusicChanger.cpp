/*
 * Hands the scene's song to the music player once, at Start; without a player nothing happens, and
 * PlayClip ignores a missing clip.
 */
#include "framework/audio/OSTMusicChanger.h"

#include "engine/reflect/Reflect.h"
#include "framework/audio/OSTManager.h"

namespace OrvandiLib::Audio {

void OSTMusicChanger::Reflect(engine::TypeBuilder<OSTMusicChanger>& t) {
    engine::AudioClip::RegisterLoaders();
    t.Field("musicToChange", &OSTMusicChanger::musicToChange);
}

void OSTMusicChanger::Start() {
    if (OSTManager::Instance) OSTManager::Instance->PlayClip(musicToChange);
}

}  // namespace OrvandiLib::Audio
