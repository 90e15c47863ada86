/*
 * Plays short effects by name through one shared audio source. The static calls go to the
 * surviving Instance, whose Play finds the name in the library and starts a one-shot at the
 * entry's volume times the caller's. The player's volume and mute are not read per effect:
 * UpdateVolume puts them on the source itself.
 */
#include "framework/audio/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "framework/audio/AudioPreferences.h"

namespace OrvandiLib::Audio {

void SoundManager::ClipData::Reflect(engine::TypeBuilder<ClipData>& t) {
    // Settings assets name clips by path; the asset database must know how to read them.
    engine::AudioClip::RegisterLoaders();
    t.Field("enabled", &ClipData::enabled).Field("audioClip", &ClipData::audioClip).Field("volume", &ClipData::volume);
}

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) { t.Method("UpdateVolume", &SoundManager::UpdateVolume); }

void SoundManager::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) {
        // A bare service object still plays: effects need a source, not an authored one.
        source = gameObject()->AddComponent<engine::AudioSource>();
        source->SetPlayOnAwake(false);
    }
    audioSource = source;
}

void SoundManager::Start() { UpdateVolume(); }

void SoundManager::SetSFXLibrary(std::shared_ptr<const Library> lib) { sfxLib = std::move(lib); }

void SoundManager::PlaySFX(const std::string& key, float volume) {
    // Traced before the lookup, so requests for unknown or disabled effects, or with no service
    // running, are recorded too.
    engine::Trace::Write("sfx", {{"name", key}, {"volume", volume}});
    if (SoundManager* service = Instance.get()) service->Play(key, volume);
}

void SoundManager::Play(const std::string& key, float volume) {
    const ClipData* entry = nullptr;
    if (sfxLib) {
        auto it = sfxLib->find(key);
        if (it != sfxLib->end()) entry = &it->second;
    }
    if (!entry) {
        engine::Log::Warning("Trying to play SFX " + key + " that is not registered");
        return;
    }
    // Comes before the clip test, so a disabled entry without a clip raises no warning.
    if (!entry->enabled) return;
    if (!entry->audioClip) {
        engine::Log::Warning("Trying to play SFX " + key + " that has AudioClip null");
        return;
    }
    if (audioSource) audioSource->PlayOneShot(entry->audioClip, entry->volume * volume);
}

// Without a main camera or a transform the effect plays at the volume given. At 4 units the factor
// is 0.25, so a volume of 0.8 becomes 0.2; at 0.5 units the quotient 2 is capped at 1.
void SoundManager::Play3DSFX(const std::string& key, const engine::Transform* transform, float volume) {
    float factor = 1.0f;
    const engine::Camera* camera = engine::Camera::main();
    if (camera && transform) {
        float distance = (camera->transform()->position() - transform->position()).magnitude();
        // At distance 0 the quotient is infinite; min keeps it at full volume.
        factor = distance > 0.0f ? std::min(1.0f, 1.0f / distance) : 1.0f;
    }
    PlaySFX(key, factor * volume);
}

// Nothing in this class polls the preferences, so after a change this has to be called for the
// source to follow.
void SoundManager::UpdateVolume() {
    if (!audioSource) return;
    audioSource->SetVolume(AudioPreferences::SFXMuted() ? 0.0f : AudioPreferences::SFXVolume());
}

}  // namespace OrvandiLib::Audio
