/*
 * Keeps an authored source's clip and volume in step with the sound registry. Update looks the
 * name up again each frame, so a library handed over late or a changed preference is picked up
 * without any notification. Without a service, library or entry the source is silenced but not
 * stopped.
 */
#include "framework/audio/SFXVolumeController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "framework/audio/AudioPreferences.h"
#include "framework/audio/SoundManager.h"

namespace OrvandiLib::Audio {

void SFXVolumeController::Reflect(engine::TypeBuilder<SFXVolumeController>& t) {
    t.Field("sfxId", &SFXVolumeController::sfxId);
}

void SFXVolumeController::Awake() { audioSource = GetComponent<engine::AudioSource>(); }

void SFXVolumeController::Update() {
    if (!audioSource) return;
    const SoundManager::ClipData* entry = nullptr;
    if (SoundManager::Instance && SoundManager::Instance->library()) {
        const auto& lib = *SoundManager::Instance->library();
        if (auto it = lib.find(sfxId); it != lib.end()) entry = &it->second;
    }
    if (!entry) {
        // Authored data always names a registered effect; an unknown one stays silent, said once.
        if (!reportedMissing) engine::Log::Warning("Trying to play SFX " + sfxId + " that is not registered");
        reportedMissing = true;
        audioSource->SetVolume(0.0f);
        return;
    }
    // Assigned only when it differs, so a clip already in place is not set again each frame.
    if (audioSource->clip() != entry->audioClip) audioSource->SetClip(entry->audioClip);
    float volume = AudioPreferences::SFXVolume() * entry->volume;
    // Muting or a disabled entry overrides the product; otherwise a preference of 0.8 and an entry
    // volume of 0.5 give 0.4.
    if (AudioPreferences::SFXMuted() || !entry->enabled) volume = 0.0f;
    audioSource->SetVolume(volume);
}

}  // namespace OrvandiLib::Audio
