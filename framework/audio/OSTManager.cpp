/*
 * Plays one song at a time on a single audio source that survives scene loads. Awake finds or adds
 * the source and records its volume as the base; Update scales that base by the music preference
 * each frame and restarts a finished song. PlayClip swaps songs, while BufferOST and UnbufferOST
 * save and restore a clip with its position.
 */
#include "framework/audio/OSTManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "framework/audio/AudioPreferences.h"

namespace OrvandiLib::Audio {

void OSTManager::Reflect(engine::TypeBuilder<OSTManager>& t) {
    t.Method("SetLoop", &OSTManager::SetLoop).Method("BufferOST", &OSTManager::BufferOST).Method(
        "UnbufferOST", &OSTManager::UnbufferOST);
}

void OSTManager::Awake() {
    auto* audio = GetComponent<engine::AudioSource>();
    if (!audio) {
        audio = gameObject()->AddComponent<engine::AudioSource>();
        audio->SetPlayOnAwake(false);
    }
    source = audio;
    // Read before Update first overwrites the source's volume; taken later, the base would already
    // include the player's preference and be scaled twice.
    originalVolume = audio->volume();
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void OSTManager::Update() {
    if (!source) return;
    // A base of 0.6 with a preference of 0.5 plays at 0.3. Muting only sets the volume to 0, so
    // the song runs on.
    source->SetVolume(AudioPreferences::BGMMuted() ? 0.0f : AudioPreferences::BGMVolume() * originalVolume);
    // The engine stops a song at its end and puts it back to sample 0: that is the cue to start it again.
    if (!source->state().isPlaying() && source->state().timeSamples() == 0 && source->clip()) source->Play();
}

void OSTManager::PlayClip(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip || !source || clip == source->clip()) return;
    source->SetClip(clip);
    source->SetTime(0.0f);
    source->Play();
    engine::Log::Info("Music changed to " + clip->name());
}

void OSTManager::SetLoop(bool loop) {
    if (source) source->SetLoop(loop);
}

bool OSTManager::IsPlaying() const { return source && source->state().isPlaying(); }

bool OSTManager::IsOnFirstSample() const { return source && source->state().timeSamples() == 0; }

bool OSTManager::IsOnLastSample() const {
    if (!source || !source->clip()) return false;
    return source->state().timeSamples() >= source->clip()->samples();
}

void OSTManager::BufferOST() {
    if (!source) return;
    bufferedClip = source->clip();
    bufferedPosition = source->state().time();
}

void OSTManager::UnbufferOST() {
    // Does nothing unless a clip was buffered. The buffer is not cleared, so the same spot can be
    // restored again.
    if (!bufferedClip || !source) return;
    source->SetClip(bufferedClip);
    source->Play();
    source->SetTime(bufferedPosition);
}

}  // namespace OrvandiLib::Audio
